/*
 * Keeps accounts, profiles and tokens in memory hashes and turns accounts and profiles into JSON
 * for answers. Passwords are held as salted hashes, and tokens are random texts that map to a
 * grant naming an account and a profile. The constructor seeds one demo account, so the store is
 * usable at once. Access tokens are looked up repeatedly until they expire, while refresh tokens
 * are removed by the lookup itself. Pointers and references handed out point into the hashes, so
 * do not keep them across an insert or a removal.
 */
#include "store/auth_store.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>

#include <openssl/evp.h>

namespace devgw {

namespace {

// The count must be a multiple of 4, because whole 32-bit words are filled and any bytes left over
// would stay uninitialized. The callers ask for 16 and 32.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
    return bytes;
}

// 32 random bytes become 43 URL-safe characters once the padding is left off.
QString randomToken() {
    return QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Setting and checking a password both go through here, so the same salt, 10000 rounds and 32-byte
// output apply to both; a hash kept from other values would no longer match.
QByteArray hashPassword(const QString& password, const QByteArray& salt) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()),
                      static_cast<int>(salt.size()), 10000, EVP_sha256(),
                      static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

namespace {

const char* const kDemoPasswordSetting = "CORVANE_DEVGATEWAY_DEMO_PASSWORD";
const QString kDefaultDemoPassword = QStringLiteral("demo1234");

// A variable that is set but empty counts as unset, the same test demoSignInLine makes, so the
// printed line agrees with the password in use.
QString demoPassword() {
    const QString password = qEnvironmentVariable(kDemoPasswordSetting);
    return password.isEmpty() ? kDefaultDemoPassword : password;
}

}  // namespace

QString AuthStore::demoSignInLine() {
    // A password of one's own is not printed: the line says where it comes from.
    if (qEnvironmentVariableIsEmpty(kDemoPasswordSetting)) {
        return QStringLiteral("sign in with login \"demo\" and password \"%1\" (%2 sets another)")
            .arg(kDefaultDemoPassword, QLatin1String(kDemoPasswordSetting));
    }
    return QStringLiteral("sign in with login \"demo\" and the password set in %1")
        .arg(QLatin1String(kDemoPasswordSetting));
}

AuthStore::AuthStore() {
    // The reference stays valid through the constructor because the addProfile calls insert into
    // m_profiles, not m_accounts.
    DevAccount& demo = createAccount(QStringLiteral("demo"), demoPassword());
    demo.ownerName = QStringLiteral("Conta Demo");
    demo.email = QStringLiteral("demo@corvane.local");
    demo.emailVerified = true;
    demo.catalogSetupStatus = QStringLiteral("ready");
    m_demoAccountId = demo.id;
    addProfile(demo.id, QStringLiteral("Ana"), QStringLiteral("/avatars/1.png"));
    addProfile(demo.id, QStringLiteral("Bruno"), QStringLiteral("/avatars/2.png"));
    addProfile(demo.id, QStringLiteral("Kids"), QStringLiteral("/avatars/3.png"));
}

// Does not look for a login already in use; accountByLogin answers that beforehand.
DevAccount& AuthStore::createAccount(const QString& login, const QString& password) {
    DevAccount account;
    account.id = m_nextAccountId++;
    account.login = login;
    setPassword(account, password);
    return m_accounts.insert(account.id, account).value();
}

DevAccount* AuthStore::accountByLogin(const QString& login) {
    // A linear scan, since accounts are keyed by id; letter case is ignored, so "Demo" finds
    // "demo".
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        if (it->login.compare(login, Qt::CaseInsensitive) == 0) {
            return &it.value();
        }
    }
    return nullptr;
}

DevAccount* AuthStore::account(qint64 id) {
    auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it.value();
}

bool AuthStore::checkPassword(const DevAccount& account, const QString& password) const {
    return hashPassword(password, account.salt) == account.passwordHash;
}

void AuthStore::setPassword(DevAccount& account, const QString& password) {
    // The salt has to be replaced first, as the hash on the next line is made from it. Tokens
    // already issued stay valid until revokeAccount is called.
    account.salt = randomBytes(16);
    account.passwordHash = hashPassword(password, account.salt);
}

DevProfile& AuthStore::addProfile(qint64 accountId, const QString& name,
                                  const QString& avatarPath) {
    // kMaxProfiles is not enforced here, so a caller has to compare it with the size of profiles()
    // first.
    DevProfile profile{m_nextProfileId++, accountId, name, avatarPath};
    return m_profiles.insert(profile.id, profile).value();
}

QList<DevProfile*> AuthStore::profiles(qint64 accountId) {
    QList<DevProfile*> out;
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (it->accountId == accountId) {
            out.append(&it.value());
        }
    }
    // Hash order is arbitrary; ids only grow, so sorting by them gives the order of creation.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return out;
}

DevProfile* AuthStore::profile(qint64 id) {
    auto it = m_profiles.find(id);
    return it == m_profiles.end() ? nullptr : &it.value();
}

void AuthStore::removeProfile(qint64 id) {
    m_profiles.remove(id);
}

QString AuthStore::issueAccessToken(qint64 accountId, qint64 profileId) {
    const QString token = randomToken();
    m_accessTokens.insert(token, {accountId, profileId, nowMs() + kTokenLifetimeSeconds * 1000LL});
    return token;
}

QString AuthStore::issueRefreshToken(qint64 accountId, qint64 profileId) {
    const QString token = randomToken();
    // The 0 is no expiry time: takeRefreshGrant does not look at that field, and the token lasts
    // until it is taken or revoked.
    m_refreshTokens.insert(token, {accountId, profileId, 0});
    return token;
}

std::optional<TokenGrant> AuthStore::accessGrant(const QString& token) const {
    auto it = m_accessTokens.constFind(token);
    // An expired token looks the same to the caller as an unknown one.
    if (it == m_accessTokens.cend() || it->expiresAtMs < nowMs()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<TokenGrant> AuthStore::takeRefreshGrant(const QString& token) {
    auto it = m_refreshTokens.find(token);
    if (it == m_refreshTokens.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which destroys the stored grant.
    const TokenGrant grant = *it;
    m_refreshTokens.erase(it);
    return grant;
}

void AuthStore::revokeAccount(qint64 accountId) {
    for (auto* tokens : {&m_accessTokens, &m_refreshTokens}) {
        for (auto it = tokens->begin(); it != tokens->end();) {
            // erase returns the next position, so the loop must not also step forward after a
            // removal.
            it = it->accountId == accountId ? tokens->erase(it) : std::next(it);
        }
    }
}

// Salt and password hash are left out on purpose of any answer built from this.
nlohmann::ordered_json AuthStore::accountJson(const DevAccount& account) const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = account.id;
    j["login"] = account.login.toStdString();
    j["owner_name"] = account.ownerName.toStdString();
    j["email"] = account.email.toStdString();
    j["email_verified"] = account.emailVerified;
    j["catalog_setup_status"] = account.catalogSetupStatus.toStdString();
    return j;
}

nlohmann::ordered_json AuthStore::profileJson(const DevProfile& profile,
                                              const QString& origin) const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = profile.id;
    j["account_id"] = profile.accountId;
    j["name"] = profile.name.toStdString();
    // No avatar gives null, a path such as /avatars/1.png gets the origin put in front, and
    // anything else passes through as a full address.
    if (profile.avatarPath.isEmpty()) {
        j["avatar_url"] = nullptr;
    } else if (profile.avatarPath.startsWith(QLatin1Char('/'))) {
        j["avatar_url"] = (origin + profile.avatarPath).toStdString();
    } else {
        j["avatar_url"] = profile.avatarPath.toStdString();
    }
    return j;
}

}  // namespace devgw
