/*
 * Builds a shelf from JSON, with the entries of its list read by the popular item reader.
 */
#include "model/popular_section_model.h"

#include "model/popular_refresh_model.h"

namespace corvane {

PopularSectionModel PopularSectionModel::fromJson(const Json& json) {
    json::expectObject(json, "section");
    PopularSectionModel m;
    json::optText(json, "key");
    m.title = json::text(json, "title");
    m.subtitle = json::text(json, "subtitle");
    m.icon = json::text(json, "icon");
    m.items = json::list(json, "items", &PopularItemModel::fromJson);
    if (const Json* refresh = json::member(json, "refresh"); refresh && refresh->is_object()) {
        // The returned value is dropped; the call matters because a wrong type inside throws and
        // so fails the whole section.
        PopularRefreshModel::fromJson(*refresh);
    }
    return m;
}

}  // namespace corvane
