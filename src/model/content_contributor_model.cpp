/*
 * Builds a contributor from one JSON object, type-checking a member that it does not keep.
 */
#include "model/content_contributor_model.h"

namespace corvane {

ContentContributorModel ContentContributorModel::fromJson(const Json& json) {
    json::expectObject(json, "contributor");
    ContentContributorModel m;
    // The result is dropped; the call remains so that a wrongly typed value fails the read.
    json::optText(json, "entity_type");
    m.entityTmdbId = json::optInt(json, "entity_tmdb_id");
    m.name = json::text(json, "name");
    m.role = json::text(json, "role");
    m.job = json::optText(json, "job");
    m.characterName = json::optText(json, "character_name");
    m.profileUrl = json::optText(json, "profile_url");
    return m;
}

}  // namespace corvane
