#pragma once
// The profile's favourites, grouped by kind, each list in the gateway's order.

#include <QList>
#include <QMetaType>

#include "model/catalog_item_model.h"
#include "utils/json_read.h"

namespace corvane {

class FavoriteGroupsModel {
    Q_GADGET
    Q_PROPERTY(QList<corvane::CatalogItemModel> movies MEMBER movies CONSTANT)
    Q_PROPERTY(QList<corvane::CatalogItemModel> series MEMBER series CONSTANT)
    Q_PROPERTY(QList<corvane::CatalogItemModel> tv MEMBER tv CONSTANT)

public:
    QList<CatalogItemModel> movies;
    QList<CatalogItemModel> series;
    QList<CatalogItemModel> tv;

    // Each of "movies", "series", "tv": absent or null is empty; else a list of item objects.
    static FavoriteGroupsModel fromJson(const Json& json);
    bool operator==(const FavoriteGroupsModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::FavoriteGroupsModel)
