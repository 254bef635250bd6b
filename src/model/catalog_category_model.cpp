/*
 * Builds a category from a JSON object, with a total of 0 when none is sent.
 */
#include "model/catalog_category_model.h"

namespace corvane {

CatalogCategoryModel CatalogCategoryModel::fromJson(const Json& json) {
    json::expectObject(json, "category");
    CatalogCategoryModel m;
    m.name = json::text(json, "name");
    m.total = json::integer(json, "total", 0);
    return m;
}

}  // namespace corvane
