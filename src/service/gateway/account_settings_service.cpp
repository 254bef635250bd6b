/*
 * Sends each account or profile operation to the gateway as one post and turns the answer's data
 * into models. Each coroutine builds its JSON body, awaits the post with the caller's access
 * token, and parses what comes back or drops it when only success matters. No exception is caught
 * here, so a failed post or an answer of the wrong shape ends the task with that exception. The
 * calls share no changing state, so the code itself asks for no order between them.
 */
#include "service/gateway/account_settings_service.h"

#include "service/gateway/api_service.h"
#include "service/gateway/profile_payloads.h"

namespace corvane {

namespace {

// Operation names, passed as the first argument of ApiService::post. They are part of the contract
// with the gateway, so renaming one here alone breaks its call.
const QString kLoad = QStringLiteral("player_conta_configuracoes");
const QString kIdentity = QStringLiteral("player_conta_atualizar_identidade");
const QString kSendCode = QStringLiteral("player_conta_email_validacao_enviar");
const QString kConfirmCode = QStringLiteral("player_conta_email_validacao_confirmar");
const QString kPassword = QStringLiteral("player_conta_alterar_senha");
const QString kCreate = QStringLiteral("player_perfil_criar");
const QString kUpdate = QStringLiteral("player_perfil_atualizar");
const QString kDelete = QStringLiteral("player_perfil_excluir");

// Shared by the settings load and the profile changes, so both read a profile list by the same
// rules.
QList<ProfileModel> readProfiles(const Json& dados) {
    return json::list(dados, "profiles", [](const Json& p) { return ProfileModel::fromJson(p); });
}

}  // namespace

AccountModel AccountSettingsService::readAccount(const Json& dados) {
    return AccountModel::fromJson(json::requiredObject(dados, "account"));
}

// The account is read first, so an answer without a valid one fails before its profiles are looked
// at. selectedProfileId is optional and has no default id to fall back on.
AccountSettingsModel AccountSettingsModel::fromJson(const Json& dados) {
    AccountSettingsModel model;
    model.account = AccountSettingsService::readAccount(dados);
    model.profiles = readProfiles(dados);
    model.maxProfiles = profile_payloads::readMaxProfiles(dados);
    model.selectedProfileId = json::optInt(dados, "selected_profile_id");
    return model;
}

// Reads the list and the limit as the settings load does but asks for no account, so an answer to
// a profile change may leave it out.
ProfileMutationResult ProfileMutationResult::fromJson(const Json& dados) {
    ProfileMutationResult result;
    result.profiles = readProfiles(dados);
    result.maxProfiles = profile_payloads::readMaxProfiles(dados);
    return result;
}

// Only a reference to the auth client is kept, so that client must outlive this object and any
// call still running.
AccountSettingsService::AccountSettingsService()
    : m_api(ApiService::forService(ApiService::kAuth)) {}

// toStdString() gives UTF-8, the encoding the JSON library expects, so accented names survive. An
// empty string is sent as an empty string, not left out.
Json AccountSettingsService::identityPayload(const QString& login, const QString& ownerName,
                                             const QString& email) {
    Json payload = Json::object();
    payload["login"] = login.toStdString();
    payload["owner_name"] = ownerName.toStdString();
    payload["email"] = email.toStdString();
    return payload;
}

Json AccountSettingsService::codePayload(const QString& code) {
    Json payload = Json::object();
    payload["code"] = code.toStdString();
    return payload;
}

Json AccountSettingsService::passwordPayload(const QString& currentPassword,
                                             const QString& newPassword,
                                             const QString& confirmPassword) {
    Json payload = Json::object();
    payload["current_password"] = currentPassword.toStdString();
    payload["new_password"] = newPassword.toStdString();
    payload["confirm_password"] = confirmPassword.toStdString();
    return payload;
}

// The token is taken by value because the coroutine outlives the caller's full expression; a
// reference parameter could dangle after the first suspension.
QCoro::Task<AccountSettingsModel> AccountSettingsService::load(QString accessToken) const {
    // Copies the reference out of this object before the first suspension. The code after co_await
    // uses only locals and static functions, so it does not depend on the service still being
    // there.
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kLoad, Json::object(), accessToken);
    co_return AccountSettingsModel::fromJson(dados);
}

QCoro::Task<AccountModel> AccountSettingsService::updateIdentity(QString accessToken, QString login,
                                                                 QString ownerName,
                                                                 QString email) const {
    const ApiService& api = m_api;
    // A named local lives in the coroutine frame, so the body stays valid for the whole await
    // however post takes it.
    const Json payload = identityPayload(login, ownerName, email);
    const Json dados = co_await api.post(kIdentity, payload, accessToken);
    // The result is the account from the gateway's answer, not the values sent, so a caller sees
    // what the gateway reports.
    co_return readAccount(dados);
}

QCoro::Task<void> AccountSettingsService::sendEmailValidationCode(QString accessToken) const {
    // The answer's data is dropped: returning normally means the post succeeded, and a failure
    // leaves through the exception.
    const ApiService& api = m_api;
    (void)co_await api.post(kSendCode, Json::object(), accessToken);
}

QCoro::Task<AccountModel> AccountSettingsService::confirmEmailValidationCode(QString accessToken,
                                                                             QString code) const {
    const ApiService& api = m_api;
    const Json payload = codePayload(code);
    const Json dados = co_await api.post(kConfirmCode, payload, accessToken);
    co_return readAccount(dados);
}

QCoro::Task<void> AccountSettingsService::changePassword(QString accessToken,
                                                         QString currentPassword,
                                                         QString newPassword,
                                                         QString confirmPassword) const {
    const ApiService& api = m_api;
    // The two new-password values are not compared here; a mismatch is sent like any other input.
    const Json payload = passwordPayload(currentPassword, newPassword, confirmPassword);
    (void)co_await api.post(kPassword, payload, accessToken);
}

QCoro::Task<ProfileMutationResult> AccountSettingsService::createProfile(
    QString accessToken, QString name, std::optional<QString> avatarUrl) const {
    const ApiService& api = m_api;
    // An avatarUrl without a value is handed on as it is; profile_payloads decides how it appears
    // in the body.
    const Json payload = profile_payloads::create(name, avatarUrl);
    const Json dados = co_await api.post(kCreate, payload, accessToken);
    co_return ProfileMutationResult::fromJson(dados);
}

QCoro::Task<ProfileMutationResult> AccountSettingsService::updateProfile(
    QString accessToken, qint64 profileId, QString name, std::optional<QString> avatarUrl) const {
    const ApiService& api = m_api;
    const Json payload = profile_payloads::update(profileId, name, avatarUrl);
    const Json dados = co_await api.post(kUpdate, payload, accessToken);
    co_return ProfileMutationResult::fromJson(dados);
}

QCoro::Task<ProfileMutationResult> AccountSettingsService::deleteProfile(QString accessToken,
                                                                         qint64 profileId) const {
    const ApiService& api = m_api;
    // Only the id goes into the body. The answer is read like that of a create or update, so all
    // three give the caller a list and a limit.
    const Json payload = profile_payloads::remove(profileId);
    const Json dados = co_await api.post(kDelete, payload, accessToken);
    co_return ProfileMutationResult::fromJson(dados);
}

}  // namespace corvane
