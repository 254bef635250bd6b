#pragma once
// The wire format of the profile operations on the auth service, shared by the onboarding
// and the account settings: request bodies in the gateway's key order, and the limit in
// every answer.

#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane::profile_payloads {

inline constexpr int kDefaultMaxProfiles = 5;

// {"name", "avatar_url" only when given and not empty}.
Json create(const QString& name, const std::optional<QString>& avatarUrl = std::nullopt);
// {"profile_id", "name", "avatar_url" under the same rule}.
Json update(qint64 profileId, const QString& name,
            const std::optional<QString>& avatarUrl = std::nullopt);
// {"profile_id"}.
Json remove(qint64 profileId);

// "max_profiles": absent or null gives 5, a number its integer part (held within int);
// anything else fails with JsonTypeError.
int readMaxProfiles(const Json& dados);

}  // namespace corvane::profile_payloads
