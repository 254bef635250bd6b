#pragma once
// The profile operations of a new account (create, rename, delete) on the stored session:
// each builds the session the gateway's answer describes, stores it and hands it back.
// The payload builders forward to the app's one wire format (profile_payloads.h); only
// the account settings send an avatar URL.

#include <QString>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/profile_model.h"
#include "utils/json_read.h"

namespace corvane {

class ApiService;

struct OnboardingProfileMutationResult {
    AuthSessionModel session;  // already stored and current
    int maxProfiles = 5;
};

class OnboardingProfileService {
public:
    static constexpr int kDefaultMaxProfiles = 5;

    OnboardingProfileService();

    QCoro::Task<OnboardingProfileMutationResult> createProfile(QString name) const;
    QCoro::Task<OnboardingProfileMutationResult> updateProfile(ProfileModel profile,
                                                               QString name) const;
    QCoro::Task<OnboardingProfileMutationResult> deleteProfile(ProfileModel profile) const;

    // {"name", "avatar_url" only when given and not empty}.
    static Json createPayload(const QString& name,
                              const std::optional<QString>& avatarUrl = std::nullopt);
    // {"profile_id", "name", "avatar_url" under the same rule}.
    static Json updatePayload(qint64 profileId, const QString& name,
                              const std::optional<QString>& avatarUrl = std::nullopt);
    // {"profile_id"}.
    static Json deletePayload(qint64 profileId);

    // The answer's profiles; absent, null or another type fails with JsonTypeError, as does
    // an element that is not a profile.
    static QList<ProfileModel> readProfiles(const Json& dados);
    // "max_profiles": absent or null gives 5, a number its integer part; anything else
    // fails with JsonTypeError.
    static int readMaxProfiles(const Json& dados);

private:
    QCoro::Task<OnboardingProfileMutationResult> profileMutation(QString operation,
                                                                 Json payload) const;

    const ApiService& m_api;
};

}  // namespace corvane
