/*
 * Builds the request bodies of the profile operations and reads the profile limit out of an
 * answer. The functions keep no state and do no sending.
 */
#include "service/gateway/profile_payloads.h"

#include <algorithm>
#include <limits>

namespace corvane::profile_payloads {

namespace {

// Leaves the key out altogether for a missing or empty URL, so create and update send the same
// body in both cases, with neither null nor "".
void putAvatar(Json& payload, const std::optional<QString>& avatarUrl) {
    if (avatarUrl && !avatarUrl->isEmpty()) {
        payload["avatar_url"] = avatarUrl->toStdString();
    }
}

}  // namespace

Json create(const QString& name, const std::optional<QString>& avatarUrl) {
    Json payload = Json::object();
    payload["name"] = name.toStdString();
    putAvatar(payload, avatarUrl);
    return payload;
}

Json update(qint64 profileId, const QString& name, const std::optional<QString>& avatarUrl) {
    Json payload = Json::object();
    payload["profile_id"] = profileId;
    payload["name"] = name.toStdString();
    putAvatar(payload, avatarUrl);
    return payload;
}

Json remove(qint64 profileId) {
    Json payload = Json::object();
    payload["profile_id"] = profileId;
    return payload;
}

int readMaxProfiles(const Json& dados) {
    const std::optional<qint64> limit = json::optInt(dados, "max_profiles");
    if (!limit) {
        return kDefaultMaxProfiles;
    }
    // Clamped before the cast, so a number beyond int cannot wrap: 3000000000 becomes 2147483647.
    // Only the int range is enforced, so zero and negative limits pass through.
    return static_cast<int>(std::clamp<qint64>(*limit, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

}  // namespace corvane::profile_payloads
