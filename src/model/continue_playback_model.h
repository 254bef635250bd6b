#pragma once
// Which title record and source to open for a continue-watching title.

#include <QMetaType>

#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "utils/json_read.h"

namespace corvane {

class ContinuePlaybackModel {
    Q_GADGET
    Q_PROPERTY(corvane::CatalogItemModel item MEMBER item CONSTANT)
    Q_PROPERTY(corvane::CatalogSourceModel source MEMBER source CONSTANT)

public:
    CatalogItemModel item;
    CatalogSourceModel source;

    // item and source are required objects; strategy must be text or null (not kept).
    static ContinuePlaybackModel fromJson(const Json& json);
    bool operator==(const ContinuePlaybackModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::ContinuePlaybackModel)
