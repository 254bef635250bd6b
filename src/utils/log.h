#pragma once
// One logging category per area. Debug lines keep their bracketed tags
// ("[API][endpoint] ...", "[CORVANE Player] ...") inside these categories.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcUiState)
Q_DECLARE_LOGGING_CATEGORY(lcCast)
Q_DECLARE_LOGGING_CATEGORY(lcImage)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
