#include "utils/log.h"

Q_LOGGING_CATEGORY(lcApi, "corvane.api")
Q_LOGGING_CATEGORY(lcSession, "corvane.session")
Q_LOGGING_CATEGORY(lcPlayer, "corvane.player")
Q_LOGGING_CATEGORY(lcUiState, "corvane.uistate")
Q_LOGGING_CATEGORY(lcCast, "corvane.cast")
Q_LOGGING_CATEGORY(lcImage, "corvane.image")
Q_LOGGING_CATEGORY(lcApp, "corvane.app")
Q_LOGGING_CATEGORY(lcUpdate, "corvane.update")
