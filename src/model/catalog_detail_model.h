#pragma once
// The answer of the title-detail operation: the title, its metadata, pictures, people,
// sources, seasons and enrichment state.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_model_support.h"
#include "model/catalog_source_model.h"
#include "model/content_asset_model.h"
#include "model/content_contributor_model.h"
#include "model/content_detail_model.h"
#include "model/on_demand_enrichment_model.h"
#include "model/season_detail_model.h"
#include "utils/json_read.h"

namespace corvane {

class CatalogDetailModel {
    Q_GADGET
    Q_PROPERTY(corvane::CatalogItemModel item MEMBER item CONSTANT)
    Q_PROPERTY(QVariant detail READ detailValue CONSTANT)
    Q_PROPERTY(QList<corvane::ContentAssetModel> assets MEMBER assets CONSTANT)
    Q_PROPERTY(QList<corvane::ContentContributorModel> contributors MEMBER contributors CONSTANT)
    Q_PROPERTY(QList<corvane::CatalogSourceModel> sources MEMBER sources CONSTANT)
    Q_PROPERTY(QList<corvane::SeasonDetailModel> seasons MEMBER seasons CONSTANT)
    Q_PROPERTY(QVariant onDemand READ onDemandValue CONSTANT)
    Q_PROPERTY(QVariant primaryPoster READ primaryPosterValue CONSTANT)
    Q_PROPERTY(QVariant primaryBackdrop READ primaryBackdropValue CONSTANT)

public:
    CatalogItemModel item;
    std::optional<ContentDetailModel> detail;
    QList<ContentAssetModel> assets;
    QList<ContentContributorModel> contributors;
    QList<CatalogSourceModel> sources;
    QList<SeasonDetailModel> seasons;
    std::optional<OnDemandEnrichmentModel> onDemand;

    // Any bad part fails the whole read with JsonTypeError.
    static CatalogDetailModel fromJson(const Json& json);

    // The first asset of this exact type that has a cache or a remote URL (an empty text
    // counts as having one).
    std::optional<ContentAssetModel> asset(const QString& type) const;
    // The poster asset's URL, else the item's poster.
    std::optional<QString> primaryPoster() const;
    // The backdrop asset's URL, else the banner's; never the item's own pictures.
    std::optional<QString> primaryBackdrop() const;

    bool operator==(const CatalogDetailModel&) const = default;

private:
    QVariant detailValue() const { return optionalToVariant(detail); }
    QVariant onDemandValue() const { return optionalToVariant(onDemand); }
    QVariant primaryPosterValue() const { return optionalToVariant(primaryPoster()); }
    QVariant primaryBackdropValue() const { return optionalToVariant(primaryBackdrop()); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CatalogDetailModel)
