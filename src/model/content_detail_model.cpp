/*
 * Reads a title's metadata, keeping part of it and checking the rest for type.
 */
#include "model/content_detail_model.h"

namespace corvane {

ContentDetailModel ContentDetailModel::fromJson(const Json& json) {
    json::expectObject(json, "detail");
    ContentDetailModel m;
    m.title = json::text(json, "title");
    m.originalTitle = json::optText(json, "original_title");
    m.overview = json::optText(json, "overview");
    // Dropped after the type check, like director, cast_names and production below; removing these
    // calls would let malformed answers through.
    json::optText(json, "release_date");
    m.releaseYear = json::optInt(json, "release_year");
    m.runtime = json::optInt(json, "runtime");
    m.genres = json::optText(json, "genres");
    json::optText(json, "director");
    json::optText(json, "cast_names");
    json::optText(json, "production");
    m.certification = json::optText(json, "certification");
    return m;
}

}  // namespace corvane
