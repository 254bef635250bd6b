/*
 * Sends one profile change to the gateway and folds the profiles it answers with into the stored
 * session. The create, update and delete calls differ only in operation name and payload;
 * profileMutation does the rest for all three. It takes the current session, posts with that
 * session's access token, builds the next session from the answer and saves it. The save comes
 * after the post and the reading of the profiles, so a failure in either leaves the stored session
 * untouched.
 */
#include "onboarding/onboarding_profile_service.h"

#include <algorithm>

#include "service/desktop/sessao_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "service/gateway/auth_service.h"
#include "service/gateway/profile_payloads.h"

namespace corvane {

OnboardingProfileService::OnboardingProfileService()
    : m_api(ApiService::forService(ApiService::kAuth)) {}

Json OnboardingProfileService::createPayload(const QString& name,
                                             const std::optional<QString>& avatarUrl) {
    return profile_payloads::create(name, avatarUrl);
}

Json OnboardingProfileService::updatePayload(qint64 profileId, const QString& name,
                                             const std::optional<QString>& avatarUrl) {
    return profile_payloads::update(profileId, name, avatarUrl);
}

Json OnboardingProfileService::deletePayload(qint64 profileId) {
    return profile_payloads::remove(profileId);
}

QList<ProfileModel> OnboardingProfileService::readProfiles(const Json& dados) {
    // The list is checked before it is read, because profileMutation replaces the stored profiles
    // with it. Taking a missing list for an empty one would wipe them and drop the selection.
    const Json* value = json::member(dados, "profiles");
    if (!value || !value->is_array()) {
        throw JsonTypeError("\"profiles\" is " + (value ? json::typeName(*value) : "absent") +
                            ", expected array");
    }
    return json::list(dados, "profiles", [](const Json& p) { return ProfileModel::fromJson(p); });
}

int OnboardingProfileService::readMaxProfiles(const Json& dados) {
    return profile_payloads::readMaxProfiles(dados);
}

QCoro::Task<OnboardingProfileMutationResult> OnboardingProfileService::createProfile(
    QString name) const {
    OnboardingProfileMutationResult result =
        co_await profileMutation(QStringLiteral("player_perfil_criar"), createPayload(name));
    co_return result;
}

// Only the id is taken from profile; the new name comes from the second argument, not from
// profile.name.
QCoro::Task<OnboardingProfileMutationResult> OnboardingProfileService::updateProfile(
    ProfileModel profile, QString name) const {
    OnboardingProfileMutationResult result = co_await profileMutation(
        QStringLiteral("player_perfil_atualizar"), updatePayload(profile.id, name));
    co_return result;
}

QCoro::Task<OnboardingProfileMutationResult> OnboardingProfileService::deleteProfile(
    ProfileModel profile) const {
    OnboardingProfileMutationResult result = co_await profileMutation(
        QStringLiteral("player_perfil_excluir"), deletePayload(profile.id));
    co_return result;
}

QCoro::Task<OnboardingProfileMutationResult> OnboardingProfileService::profileMutation(
    QString operation, Json payload) const {
    const std::optional<AuthSessionModel> current = SessaoService::instance().session();
    if (!current) {
        throw ApiException(QString::fromUtf8(ApiException::kSessionMissing));
    }
    // Must be read before the await below. The comparison after the answer only detects a logout
    // that happened while the request was pending if the count dates from before it.
    const quint64 logouts = AuthService::logoutCount();
    const Json dados = co_await m_api.post(operation, std::move(payload), current->accessToken);

    const QList<ProfileModel> profiles = readProfiles(dados);
    AuthSessionModel::Changes changes;
    changes.profiles = profiles;
    // The kind is worked out again on each change: a session without a refresh token is a guest,
    // any other a subscriber.
    changes.sessionKind = current->refreshToken.isEmpty()
                              ? QString::fromLatin1(AuthSessionModel::kGuest)
                              : QString::fromLatin1(AuthSessionModel::kSubscriber);
    // The selection is dropped only when its id is gone from the answer. With profile 7 selected,
    // an answer holding 3 and 9 clears it, while one holding 3 and 7 keeps it. Without a selection
    // there is nothing to clear.
    if (current->selectedProfile) {
        const qint64 id = current->selectedProfile->id;
        const bool kept = std::any_of(profiles.cbegin(), profiles.cend(),
                                      [id](const ProfileModel& p) { return p.id == id; });
        changes.clearSelectedProfile = !kept;
    }
    const AuthSessionModel next = current->copyWith(changes);
    // The user logged out while the answer was on its way: storing it would sign them in
    // again.
    if (logouts != AuthService::logoutCount()) {
        throw StaleSessionError();
    }
    co_await SessaoService::instance().save(next);
    OnboardingProfileMutationResult result;
    result.session = next;
    result.maxProfiles = readMaxProfiles(dados);
    co_return result;
}

}  // namespace corvane
