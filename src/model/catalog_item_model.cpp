/*
 * Reads one catalogue title from JSON and makes copies with changed user state or poster. Picture
 * paths are made absolute while reading, so later code gets full URLs.
 */
#include "model/catalog_item_model.h"

#include "model/absolute_url.h"

namespace corvane {

CatalogItemModel CatalogItemModel::fromJson(const Json& json) {
    json::expectObject(json, "item");
    CatalogItemModel m;
    m.id = json::requiredInt(json, "id");
    m.contentType = json::text(json, "content_type");
    m.title = json::text(json, "title");
    m.releaseYear = json::optInt(json, "release_year");
    m.tmdbId = json::optInt(json, "tmdb_id");
    m.tmdbRating = json::optReal(json, "tmdb_rating");
    m.posterUrl = absoluteUrl(json::optText(json, "poster_url"));
    m.backdropUrl = absoluteUrl(json::optText(json, "backdrop_url"));
    m.categoryName = json::optText(json, "category_name");
    m.ambiguityStatus = json::text(json, "ambiguity_status", QStringLiteral("normal"));
    m.sourceCount = json::integer(json, "source_count", 0);
    m.firstSeenAt = json::optText(json, "first_seen_at");
    m.progressPercent = json::optReal(json, "progress_percent");
    m.completedAt = json::optText(json, "completed_at");
    m.continueSourceId = json::optInt(json, "continue_source_id");
    m.isWatched = json::flag(json, "is_watched");
    m.isFavorite = json::flag(json, "is_favorite");
    return m;
}

CatalogItemModel CatalogItemModel::copyWith(const Changes& changes) const {
    CatalogItemModel m = *this;
    // Tests whether a value was given, not whether it is true, so a given false does remove the
    // favourite mark.
    if (changes.isFavorite) {
        m.isFavorite = *changes.isFavorite;
    }
    if (changes.isWatched) {
        m.isWatched = *changes.isWatched;
    }
    if (changes.posterUrl) {
        // Taken as given, without absoluteUrl(), so the caller must pass a full URL.
        m.posterUrl = changes.posterUrl;
    }
    if (changes.progressPercent) {
        m.progressPercent = changes.progressPercent;
    }
    return m;
}

}  // namespace corvane
