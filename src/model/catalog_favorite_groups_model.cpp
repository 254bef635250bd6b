/*
 * Fills the three favourite lists from their own keys, all with the same item reader, so titles
 * carry the same fields in each.
 */
#include "model/catalog_favorite_groups_model.h"

namespace corvane {

FavoriteGroupsModel FavoriteGroupsModel::fromJson(const Json& json) {
    json::expectObject(json, "favorites");
    FavoriteGroupsModel m;
    m.movies = json::list(json, "movies", &CatalogItemModel::fromJson);
    m.series = json::list(json, "series", &CatalogItemModel::fromJson);
    m.tv = json::list(json, "tv", &CatalogItemModel::fromJson);
    return m;
}

}  // namespace corvane
