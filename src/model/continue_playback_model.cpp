/*
 * Joins an item and a source, each parsed by its own model; an exception from either ends the
 * whole read.
 */
#include "model/continue_playback_model.h"

namespace corvane {

ContinuePlaybackModel ContinuePlaybackModel::fromJson(const Json& json) {
    json::expectObject(json, "continue playback");
    ContinuePlaybackModel m;
    m.item = CatalogItemModel::fromJson(json::requiredObject(json, "item"));
    m.source = CatalogSourceModel::fromJson(json::requiredObject(json, "source"));
    // Checked for type, then dropped.
    json::optText(json, "strategy");
    return m;
}

}  // namespace corvane
