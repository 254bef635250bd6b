#pragma once
// Accounts, profiles and tokens of the development gateway, shared by the modules that
// need to know who is calling (gateway.state<AuthStore>()).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace devgw {

struct DevProfile {
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    QString avatarPath;  // a path on the gateway origin, a full address, or "" for none
};

struct DevAccount {
    qint64 id = 0;
    QString login;
    QString ownerName;
    QString email;
    bool emailVerified = false;
    QString catalogSetupStatus = QStringLiteral("pending_m3u");
    QByteArray salt;
    QByteArray passwordHash;  // PBKDF2-HMAC-SHA256 of the password with salt
};

struct TokenGrant {
    qint64 accountId = 0;
    qint64 profileId = 0;
    qint64 expiresAtMs = 0;
};

class AuthStore {
public:
    static constexpr int kTokenLifetimeSeconds = 3600;

    AuthStore();

    // How to sign in to the demo account, for the start line.
    static QString demoSignInLine();

    DevAccount& createAccount(const QString& login, const QString& password);
    DevAccount* accountByLogin(const QString& login);
    DevAccount* account(qint64 id);
    bool checkPassword(const DevAccount& account, const QString& password) const;
    void setPassword(DevAccount& account, const QString& password);

    DevProfile& addProfile(qint64 accountId, const QString& name, const QString& avatarPath);
    QList<DevProfile*> profiles(qint64 accountId);
    DevProfile* profile(qint64 id);
    void removeProfile(qint64 id);
    // Accounts may hold this many profiles.
    static constexpr int kMaxProfiles = 5;

    QString issueAccessToken(qint64 accountId, qint64 profileId);
    QString issueRefreshToken(qint64 accountId, qint64 profileId);
    std::optional<TokenGrant> accessGrant(const QString& token) const;
    // Refresh tokens are single use: a used one is gone.
    std::optional<TokenGrant> takeRefreshGrant(const QString& token);
    void revokeAccount(qint64 accountId);

    // The seeded demo account ("demo", its password from CORVANE_DEVGATEWAY_DEMO_PASSWORD,
    // "demo1234" when unset), ready, with three profiles.
    qint64 demoAccountId() const { return m_demoAccountId; }

    nlohmann::ordered_json accountJson(const DevAccount& account) const;
    nlohmann::ordered_json profileJson(const DevProfile& profile, const QString& origin) const;

private:
    qint64 m_nextAccountId = 1;
    qint64 m_nextProfileId = 1;
    qint64 m_demoAccountId = 0;
    QHash<qint64, DevAccount> m_accounts;
    QHash<qint64, DevProfile> m_profiles;
    QHash<QString, TokenGrant> m_accessTokens;
    QHash<QString, TokenGrant> m_refreshTokens;
};

}  // namespace devgw
