#pragma once
// Small helpers the pre-home screens share: the session as QML sees it, and back.

#include <QVariant>
#include <optional>

#include "model/auth_session_model.h"

namespace corvane::prehome {

inline QVariant toVariant(const std::optional<AuthSessionModel>& session) {
    return session ? QVariant::fromValue(*session) : QVariant();
}

// A session handed over from QML; none for anything that is not one.
inline std::optional<AuthSessionModel> fromVariant(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<AuthSessionModel>()) {
        return value.value<AuthSessionModel>();
    }
    return std::nullopt;
}

}  // namespace corvane::prehome
