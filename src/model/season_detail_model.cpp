/*
 * Reads one season and its episodes from JSON, dropping the members that are only checked.
 */
#include "model/season_detail_model.h"

#include "model/absolute_url.h"

namespace corvane {

SeasonDetailModel SeasonDetailModel::fromJson(const Json& json) {
    json::expectObject(json, "season");
    SeasonDetailModel m;
    m.seasonNumber = json::integer(json, "season_number", 0);
    m.name = json::optText(json, "name");
    json::optText(json, "overview");
    json::optText(json, "air_date");
    // Checked as a real number, unlike season_number, and not kept: the length of episodes is the
    // count that remains.
    json::optReal(json, "episode_count");
    m.posterUrl = absoluteUrl(json::optText(json, "poster_url"));
    json::optText(json, "poster_source");
    m.episodes = json::list(json, "episodes", &CatalogSourceModel::fromJson);
    return m;
}

}  // namespace corvane
