/*
 * Reads one shelf entry from JSON and converts it into a catalogue item. Some members are dropped
 * once checked; the conversion then works from the kept fields alone.
 */
#include "model/popular_item_model.h"

#include "model/absolute_url.h"

namespace corvane {

PopularItemModel PopularItemModel::fromJson(const Json& json) {
    json::expectObject(json, "popular item");
    PopularItemModel m;
    // Required but not kept: item_id is what becomes the catalogue item's id.
    json::requiredInt(json, "id");
    json::optText(json, "shelf_key");
    m.itemId = json::requiredInt(json, "item_id");
    m.contentType = json::text(json, "content_type");
    m.title = json::text(json, "title");
    m.catalogTitle = json::text(json, "catalog_title");
    m.overview = json::optText(json, "overview");
    m.tmdbId = json::integer(json, "tmdb_id", 0);
    json::optText(json, "tmdb_media_type");
    m.rating = json::optReal(json, "rating");
    m.releaseYear = json::optInt(json, "release_year");
    m.posterUrl = absoluteUrl(json::optText(json, "poster_url"));
    m.backdropUrl = absoluteUrl(json::optText(json, "backdrop_url"));
    m.rankOrder = json::integer(json, "rank_order", 0);
    json::optText(json, "fetched_at");
    return m;
}

QString PopularItemModel::displayTitle() const {
    return catalogTitle.isEmpty() ? title : catalogTitle;
}

CatalogItemModel PopularItemModel::toCatalogItem() const {
    CatalogItemModel item;
    item.id = itemId;
    item.contentType = contentType;
    // With title "A" and catalogTitle "B" the item is titled "B"; with an empty catalogTitle it is
    // "A".
    item.title = displayTitle();
    item.releaseYear = releaseYear;
    item.tmdbId = tmdbId;
    item.tmdbRating = rating;
    item.posterUrl = posterUrl;
    item.backdropUrl = backdropUrl;
    // From here on the values are fixed, not read from the entry, so isWatched and isFavorite do
    // not reflect the user's real state.
    item.ambiguityStatus = QStringLiteral("normal");
    item.sourceCount = 1;
    item.isWatched = false;
    item.isFavorite = false;
    return item;
}

}  // namespace corvane
