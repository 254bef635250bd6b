/*
 * Reads a title's detail answer by handing each part to its own model, then picks the poster and
 * backdrop to show from the assets. The picture choice is worked out on each call from assets and
 * item, so nothing has to be refreshed when those fields change.
 */
#include "model/catalog_detail_model.h"

namespace corvane {

namespace {

// Presence alone decides: a cache URL that is present but empty still wins over the remote one.
std::optional<QString> assetUrl(const std::optional<ContentAssetModel>& asset) {
    if (!asset) {
        return std::nullopt;
    }
    return asset->cacheUrl ? asset->cacheUrl : asset->remoteUrl;
}

}  // namespace

CatalogDetailModel CatalogDetailModel::fromJson(const Json& json) {
    json::expectObject(json, "detail answer");
    CatalogDetailModel m;
    m.item = CatalogItemModel::fromJson(json::requiredObject(json, "item"));
    if (const Json* detail = json::optObject(json, "detail")) {
        m.detail = ContentDetailModel::fromJson(*detail);
    }
    m.assets = json::list(json, "assets", &ContentAssetModel::fromJson);
    m.contributors = json::list(json, "contributors", &ContentContributorModel::fromJson);
    m.sources = json::list(json, "sources", &CatalogSourceModel::fromJson);
    m.seasons = json::list(json, "seasons", &SeasonDetailModel::fromJson);
    if (const Json* onDemand = json::optObject(json, "on_demand")) {
        m.onDemand = OnDemandEnrichmentModel::fromJson(*onDemand);
    }
    return m;
}

// An asset without either URL is skipped, so a later one of the same type can still be found.
std::optional<ContentAssetModel> CatalogDetailModel::asset(const QString& type) const {
    for (const ContentAssetModel& a : assets) {
        if (a.assetType == type && (a.cacheUrl || a.remoteUrl)) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<QString> CatalogDetailModel::primaryPoster() const {
    if (auto poster = asset(QStringLiteral("poster"))) {
        return assetUrl(poster);
    }
    // Reached when no poster asset has a URL; the item's own poster may be absent too.
    return item.posterUrl;
}

std::optional<QString> CatalogDetailModel::primaryBackdrop() const {
    if (auto backdrop = asset(QStringLiteral("backdrop"))) {
        return assetUrl(backdrop);
    }
    // With no banner either, asset() gives nothing and assetUrl() passes that on.
    return assetUrl(asset(QStringLiteral("banner")));
}

}  // namespace corvane
