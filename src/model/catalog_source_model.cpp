/*
 * Reads one playable source from JSON and makes copies with new playback state. Picture paths are
 * made absolute on the way in, while the stream address stays as sent. The copy step treats the
 * watched flag differently from the other fields, which matters to callers that want to change
 * just the position.
 */
#include "model/catalog_source_model.h"

#include "model/absolute_url.h"

namespace corvane {

CatalogSourceModel CatalogSourceModel::fromJson(const Json& json) {
    json::expectObject(json, "source");
    CatalogSourceModel m;
    // Both ids are required: one names the source, the other the title it belongs to.
    m.id = json::requiredInt(json, "id");
    m.itemId = json::requiredInt(json, "item_id");
    m.rawTitle = json::text(json, "raw_title");
    m.groupTitle = json::optText(json, "group_title");
    m.categoryName = json::optText(json, "category_name");
    m.logoUrl = absoluteUrl(json::optText(json, "logo_url"));
    // Not passed through absoluteUrl(), unlike the logo and thumbnail, so a relative value stays
    // relative.
    m.streamUrl = json::text(json, "stream_url");
    m.seasonNumber = json::optInt(json, "season_number");
    m.episodeNumber = json::optInt(json, "episode_number");
    m.episodeTitle = json::optText(json, "episode_title");
    m.thumbnailUrl = absoluteUrl(json::optText(json, "thumbnail_url"));
    m.thumbnailSource = json::optText(json, "thumbnail_source");
    m.overview = json::optText(json, "overview");
    m.airDate = json::optText(json, "air_date");
    m.runtime = json::optInt(json, "runtime");
    m.tmdbEpisodeId = json::optInt(json, "tmdb_episode_id");
    m.tmdbRating = json::optReal(json, "tmdb_rating");
    // Absent and 0 stay apart: no position sent is not the same as a position at the start.
    m.positionSeconds = json::optInt(json, "position_seconds");
    m.durationSeconds = json::optInt(json, "duration_seconds");
    m.progressPercent = json::optReal(json, "progress_percent");
    m.completedAt = json::optText(json, "completed_at");
    m.lastPlayedAt = json::optText(json, "last_played_at");
    m.isWatched = json::flag(json, "is_watched");
    m.isActive = json::flag(json, "is_active");
    m.firstSeenAt = json::optText(json, "first_seen_at");
    return m;
}

CatalogSourceModel CatalogSourceModel::copyWith(const Changes& changes) const {
    CatalogSourceModel m = *this;
    // Set without a test: copying a watched source with an empty Changes gives an unwatched one.
    m.isWatched = changes.isWatched;
    if (changes.progressPercent) {
        m.progressPercent = changes.progressPercent;
    }
    // Tests presence, so a given position of 0 does replace an old 300.
    if (changes.positionSeconds) {
        m.positionSeconds = changes.positionSeconds;
    }
    if (changes.durationSeconds) {
        m.durationSeconds = changes.durationSeconds;
    }
    if (changes.completedAt) {
        m.completedAt = changes.completedAt;
    }
    if (changes.lastPlayedAt) {
        m.lastPlayedAt = changes.lastPlayedAt;
    }
    // Comes after completedAt is copied, so a Changes with both a new time and the clear flag ends
    // with no time.
    if (changes.clearCompletedAt) {
        m.completedAt.reset();
    }
    return m;
}

}  // namespace corvane
