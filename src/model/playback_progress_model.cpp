/*
 * Turns a JSON progress record into a typed value, checking the five identifiers first and then
 * reading the other members in a fixed order.
 */
#include "model/playback_progress_model.h"

namespace corvane {

PlaybackProgressModel PlaybackProgressModel::fromJson(const Json& json) {
    json::expectObject(json, "progress");
    for (const char* key : {"id", "account_id", "profile_id", "item_id", "source_id"}) {
        json::requiredInt(json, key);
    }
    PlaybackProgressModel m;
    m.positionSeconds = json::integer(json, "position_seconds", 0);
    m.durationSeconds = json::integer(json, "duration_seconds", 0);
    m.progressPercent = json::real(json, "progress_percent", 0.0);
    m.completedAt = json::optText(json, "completed_at");
    // The result is discarded; the call is made for its type check.
    json::optText(json, "completed_by");
    m.lastPlayedAt = json::text(json, "last_played_at");
    return m;
}

}  // namespace corvane
