/*
 * Reads one picture record, passing the cache address through absoluteUrl but keeping the remote
 * one as sent.
 */
#include "model/content_asset_model.h"

#include "model/absolute_url.h"

namespace corvane {

ContentAssetModel ContentAssetModel::fromJson(const Json& json) {
    json::expectObject(json, "asset");
    ContentAssetModel m;
    // Not kept, yet required: a record without an id fails the read.
    json::requiredInt(json, "id");
    m.assetType = json::text(json, "asset_type");
    json::optText(json, "asset_source");
    m.remoteUrl = json::optText(json, "remote_url");
    m.cacheUrl = absoluteUrl(json::optText(json, "cache_url"));
    json::optText(json, "status");
    return m;
}

}  // namespace corvane
