/*
 * Turns one gateway trending entry into a TrendingItemModel and, from that, into a catalogue item.
 * fromJson also reads the keys it drops, so that a wrong type in them is still noticed;
 * toCatalogItem then works on the kept fields alone.
 */
#include "model/trending_item_model.h"

#include "model/absolute_url.h"

namespace corvane {

TrendingItemModel TrendingItemModel::fromJson(const Json& json) {
    json::expectObject(json, "trending item");
    TrendingItemModel m;
    json::requiredInt(json, "id");
    m.period = json::text(json, "period", QStringLiteral("week"));
    m.itemId = json::requiredInt(json, "item_id");
    m.contentType = json::text(json, "content_type");
    m.title = json::text(json, "title");
    m.catalogTitle = json::text(json, "catalog_title");
    json::optText(json, "overview");
    m.tmdbId = json::integer(json, "tmdb_id", 0);
    json::optText(json, "tmdb_media_type");
    m.rating = json::optReal(json, "rating");
    m.releaseYear = json::optInt(json, "release_year");
    m.posterUrl = absoluteUrl(json::optText(json, "poster_url"));
    m.backdropUrl = absoluteUrl(json::optText(json, "backdrop_url"));
    json::optInt(json, "rank_order");
    json::optText(json, "fetched_at");
    return m;
}

QString TrendingItemModel::periodLabel() const {
    return period == QLatin1String("day") ? QStringLiteral("TMDb tendencia do dia")
                                          : QStringLiteral("TMDb tendencia da semana");
}

CatalogItemModel TrendingItemModel::toCatalogItem() const {
    CatalogItemModel item;
    item.id = itemId;
    item.contentType = contentType;
    // The catalogue's own title goes in, not the trending entry's: they come from separate keys
    // and may differ.
    item.title = catalogTitle;
    item.releaseYear = releaseYear;
    item.tmdbId = tmdbId;
    item.tmdbRating = rating;
    item.posterUrl = posterUrl;
    item.backdropUrl = backdropUrl;
    // The entry carries neither an ambiguity status nor a source count, so both get fixed values.
    item.ambiguityStatus = QStringLiteral("normal");
    item.sourceCount = 1;
    return item;
}

}  // namespace corvane
