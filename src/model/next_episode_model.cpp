#include "model/next_episode_model.h"

namespace corvane {

NextEpisodeModel NextEpisodeModel::fromJson(const Json& json) {
    json::expectObject(json, "next episode");
    NextEpisodeModel m;
    m.item = CatalogItemModel::fromJson(json::requiredObject(json, "item"));
    m.source = CatalogSourceModel::fromJson(json::requiredObject(json, "source"));
    m.label = json::text(json, "label");
    m.title = json::text(json, "title");
    // Compared with true by the gateway's contract; checked for presence only.
    (void)json::member(json, "source_group_matched");
    return m;
}

}  // namespace corvane
