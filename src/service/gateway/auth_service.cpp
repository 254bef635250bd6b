/*
 * Turns sign-in, registration, token refresh and profile selection into gateway posts, and their
 * answers into sessions handed to SessaoService. These operations note the logout counter before
 * their first suspension, add the device's identity to the payload, post, and parse the answer;
 * commit then compares the counter again and saves. Parsing runs after post has returned, so a
 * JsonTypeError from it does not pass through ApiHandler::processCatch. m_api is reached after a
 * suspension, so an AuthService must outlive the tasks it has started.
 */
#include "service/gateway/auth_service.h"

#include "service/desktop/device_identity_service.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/api_service.h"
#include "service/gateway/player_ui_state_service.h"

namespace corvane {

namespace {

// Bumped by every logout: an answer that was requested before it belongs to a session
// the user has left, and must not sign them back in.
quint64& logoutEpoch() {
    // One counter for the whole process, shared by all AuthService instances. It has no lock, so
    // reads and increments belong on one thread.
    static quint64 epoch = 0;
    return epoch;
}

QCoro::Task<Json> withDevice(Json payload) {
    const DeviceIdentity device = co_await DeviceIdentityService().getOrCreate();
    const Json members = device.toAuthPayload();
    // Device members are written last: on a shared key the device's value replaces the one the
    // caller put in the payload.
    for (auto it = members.begin(); it != members.end(); ++it) {
        payload[it.key()] = it.value();
    }
    co_return payload;
}

QString requiredToken(const Json& dados, std::string_view key) {
    if (!json::member(dados, key)) {
        throw JsonTypeError("\"" + std::string(key) + "\" is required");
    }
    // Presence alone is not enough: a member that is there but yields no text is refused with the
    // same message.
    auto value = json::optText(dados, key);
    if (!value) {
        throw JsonTypeError("\"" + std::string(key) + "\" is required");
    }
    return *value;
}

qint64 requiredExpiry(const Json& dados) {
    return json::requiredInt(dados, "expires_in");
}

QList<ProfileModel> requiredProfiles(const Json& dados) {
    // Checked before the list is read, so that a missing or non-array value throws, while an empty
    // array passes and gives an empty list.
    const Json* value = json::member(dados, "profiles");
    if (!value || !value->is_array()) {
        throw JsonTypeError("\"profiles\" is required");
    }
    return json::list(dados, "profiles", [](const Json& p) { return ProfileModel::fromJson(p); });
}

}  // namespace

AuthService::AuthService() : m_api(ApiService::forService(ApiService::kAuth)) {}

quint64 AuthService::logoutCount() {
    return logoutEpoch();
}

AuthSessionModel AuthService::sessionFromData(const Json& dados) {
    const QString refreshToken = json::text(dados, "refresh_token");
    AuthSessionModel session;
    session.accessToken = requiredToken(dados, "access_token");
    session.refreshToken = refreshToken;
    session.expiresIn = requiredExpiry(dados);
    session.account = AccountModel::fromJson(json::requiredObject(dados, "account"));
    session.profiles = requiredProfiles(dados);
    // The kind follows from the refresh token alone, so an answer with an empty one is still a
    // valid session, unlike one without an access token.
    session.sessionKind =
        refreshToken.isEmpty() ? QStringLiteral("convidado") : QStringLiteral("assinante");
    return session;
}

// Both references are held across the save, so callers must await this at once with objects that
// live in their own frame, as signIn, refresh and selectProfile do.
QCoro::Task<void> AuthService::commit(const AuthSessionModel& session, quint64 epoch,
                                      const StillWanted& wanted) const {
    // An operation that started at epoch 3 and finds 4 here is dropped even if its caller still
    // wants it. An empty wanted counts as yes, and is tested first because calling an empty
    // std::function throws.
    if (epoch != logoutEpoch() || (wanted && !wanted())) {
        throw StaleSessionError();
    }
    co_await SessaoService::instance().save(session);
}

QCoro::Task<AuthSessionModel> AuthService::signIn(QString endpoint, Json payload,
                                                  StillWanted wanted) const {
    // Must stay ahead of the device lookup: read after that wait, the counter would already
    // include a logout made during it, and commit would see no difference.
    const quint64 epoch = logoutEpoch();
    const Json body = co_await withDevice(std::move(payload));
    const Json dados = co_await m_api.post(endpoint, body);
    AuthSessionModel session = sessionFromData(dados);
    co_await commit(session, epoch, wanted);
    co_return session;
}

QCoro::Task<AuthSessionModel> AuthService::login(QString login, QString password,
                                                 StillWanted wanted) const {
    Json payload = Json::object();
    payload["login"] = login.toStdString();
    payload["password"] = password.toStdString();
    AuthSessionModel session =
        co_await signIn(QStringLiteral("player_auth_login"), std::move(payload), std::move(wanted));
    co_return AuthSessionModel(session);
}

QCoro::Task<AuthSessionModel> AuthService::registerAccount(Registration r,
                                                           StillWanted wanted) const {
    Json payload = Json::object();
    payload["login"] = r.login.toStdString();
    payload["password"] = r.password.toStdString();
    payload["password_confirm"] = r.passwordConfirm.toStdString();
    payload["owner_name"] = r.ownerName.toStdString();
    payload["email"] = r.email.toStdString();
    AuthSessionModel session = co_await signIn(QStringLiteral("player_auth_register"),
                                               std::move(payload), std::move(wanted));
    co_return AuthSessionModel(session);
}

QCoro::Task<AuthSessionModel> AuthService::refresh(AuthSessionModel session,
                                                   StillWanted wanted) const {
    const quint64 epoch = logoutEpoch();
    Json payload = Json::object();
    payload["refresh_token"] = session.refreshToken.toStdString();
    const Json body = co_await withDevice(std::move(payload));
    const Json dados = co_await m_api.post(QStringLiteral("player_auth_refresh"), body);

    const QString accessToken = requiredToken(dados, "access_token");
    // Required here, unlike in sessionFromData, which is why the kind below is fixed instead of
    // derived from the token.
    const QString refreshToken = requiredToken(dados, "refresh_token");
    const qint64 expiresIn = requiredExpiry(dados);
    std::optional<AccountModel> account;
    if (const Json* a = json::optObject(dados, "account")) {
        account = AccountModel::fromJson(*a);
    }
    // Stays nullopt when the answer has no list or a null one; an empty array gives a list with no
    // entries instead, so copyWith can tell the two apart.
    std::optional<QList<ProfileModel>> profiles;
    if (const Json* p = json::member(dados, "profiles"); p && !p->is_null()) {
        profiles =
            json::list(dados, "profiles", [](const Json& e) { return ProfileModel::fromJson(e); });
    }
    AuthSessionModel next = session.copyWith({
        .accessToken = accessToken,
        .refreshToken = refreshToken,
        .expiresIn = expiresIn,
        .account = account,
        .profiles = profiles,
        .sessionKind = QStringLiteral("assinante"),
    });
    co_await commit(next, epoch, wanted);
    co_return next;
}

QCoro::Task<AuthSessionModel> AuthService::selectProfile(ProfileModel profile,
                                                         StillWanted wanted) const {
    const quint64 epoch = logoutEpoch();
    // A copy taken before the request: its access token authorises the call, and the new session
    // is built from it once the answer is in.
    const std::optional<AuthSessionModel> current = SessaoService::instance().session();
    if (!current) {
        throw ApiException(QString::fromUtf8(ApiException::kSessionMissing));
    }
    Json payload = Json::object();
    payload["profile_id"] = profile.id;
    const Json body = co_await withDevice(std::move(payload));
    const Json dados =
        co_await m_api.post(QStringLiteral("player_perfil_selecionar"), body, current->accessToken);

    const ProfileModel selected = ProfileModel::fromJson(json::requiredObject(dados, "profile"));
    const QString accessToken = requiredToken(dados, "access_token");
    const Json* answeredRefresh = json::member(dados, "refresh_token");
    // An answered string wins even when empty: "" gives a "convidado" session, while an absent or
    // non-string member keeps the current token and the kind that goes with it.
    const QString refreshToken = answeredRefresh && answeredRefresh->is_string()
                                     ? QString::fromStdString(answeredRefresh->get<std::string>())
                                     : current->refreshToken;
    const qint64 expiresIn = requiredExpiry(dados);
    std::optional<AccountModel> account;
    if (const Json* a = json::optObject(dados, "account")) {
        account = AccountModel::fromJson(*a);
    }
    AuthSessionModel next = current->copyWith({
        .accessToken = accessToken,
        .refreshToken = refreshToken,
        .expiresIn = expiresIn,
        .account = account,
        .sessionKind =
            refreshToken.isEmpty() ? QStringLiteral("convidado") : QStringLiteral("assinante"),
        .selectedProfile = selected,
    });
    co_await commit(next, epoch, wanted);
    // Runs only once the session is saved; a StaleSessionError from commit skips it. The caller
    // gets the session after this has finished.
    co_await PlayerUiStateService::instance().refreshFromServer(next);
    co_return next;
}

QCoro::Task<void> AuthService::logout() const {
    // Counted before the clear is awaited, so an answer that arrives while the clear is still
    // running is already refused by commit.
    ++logoutEpoch();
    co_await SessaoService::instance().clear();
}

QCoro::Task<std::optional<AuthSessionModel>> AuthService::restoreLocalSession() const {
    co_return co_await SessaoService::instance().restore();
}

}  // namespace corvane
