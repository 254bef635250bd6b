#pragma once
// The signed-in state: the gateway's tokens, the account with its profiles, the kind of
// session and the profile that is watching. Stored as "session.json".

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/account_model.h"
#include "model/profile_model.h"
#include "utils/json_read.h"

namespace corvane {

class AuthSessionModel {
    Q_GADGET
    QML_VALUE_TYPE(authSessionModel)
    Q_PROPERTY(AccountModel account MEMBER account CONSTANT)
    Q_PROPERTY(QVariantList profiles READ profilesVariant CONSTANT)
    Q_PROPERTY(QString sessionKind MEMBER sessionKind CONSTANT)
    Q_PROPERTY(bool hasSelectedProfile READ hasSelectedProfile CONSTANT)
    Q_PROPERTY(ProfileModel selectedProfile READ selectedProfileOrEmpty CONSTANT)
    Q_PROPERTY(bool isGuest READ isGuest CONSTANT)
    Q_PROPERTY(bool isSubscriber READ isSubscriber CONSTANT)

public:
    static constexpr const char* kSubscriber = "assinante";
    static constexpr const char* kAuthenticated = "authenticated";
    static constexpr const char* kGuest = "convidado";

    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;
    AccountModel account;
    QList<ProfileModel> profiles;
    QString sessionKind = QString::fromLatin1(kGuest);
    std::optional<ProfileModel> selectedProfile;

    // Fields in declaration order, as designated initialisers require.
    struct Changes {
        std::optional<QString> accessToken{};
        std::optional<QString> refreshToken{};
        std::optional<qint64> expiresIn{};
        std::optional<AccountModel> account{};
        std::optional<QList<ProfileModel>> profiles{};
        std::optional<QString> sessionKind{};
        std::optional<ProfileModel> selectedProfile{};
        bool clearSelectedProfile = false;  // wins over selectedProfile
    };

    // Throws JsonTypeError on a wrong type or a missing "account" (or its ids).
    static AuthSessionModel fromJson(const Json& json);
    Json toJson() const;
    AuthSessionModel copyWith(const Changes& changes) const;

    bool isGuest() const { return sessionKind == QLatin1String(kGuest); }
    bool isSubscriber() const {
        return sessionKind == QLatin1String(kSubscriber) ||
               sessionKind == QLatin1String(kAuthenticated);
    }
    bool hasSelectedProfile() const { return selectedProfile.has_value(); }
    ProfileModel selectedProfileOrEmpty() const { return selectedProfile.value_or(ProfileModel{}); }
    QVariantList profilesVariant() const;

    bool operator==(const AuthSessionModel&) const = default;
};

}  // namespace corvane
