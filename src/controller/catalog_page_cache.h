#pragma once
// The catalogue controller's page cache: every listing shown, by its full filter set.
// The key is a struct, not joined text, so no category name or search text can make two
// filter sets share an entry.

#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <tuple>

#include "model/catalog_category_model.h"
#include "model/catalog_item_model.h"

namespace corvane {

struct CatalogCacheKey {
    QString type;
    std::optional<QString> category;
    QString query;
    QString sort;
    bool favoritesOnly = false;
    bool noveltiesOnly = false;

    bool operator==(const CatalogCacheKey&) const = default;
    bool operator<(const CatalogCacheKey& other) const {
        // Type first, so the keys of one type sit together.
        return std::tie(type, category, query, sort, favoritesOnly, noveltiesOnly) <
               std::tie(other.type, other.category, other.query, other.sort, other.favoritesOnly,
                        other.noveltiesOnly);
    }
};

struct CatalogPageState {
    QList<CatalogItemModel> items;
    int offset = 0;
    bool hasMore = false;
    QList<CatalogCategoryModel> categories;

    struct Changes {
        std::optional<QList<CatalogItemModel>> items = std::nullopt;
        std::optional<QList<CatalogCategoryModel>> categories = std::nullopt;
    };
    CatalogPageState copyWith(const Changes& changes) const {
        CatalogPageState next = *this;
        if (changes.items) {
            next.items = *changes.items;
        }
        if (changes.categories) {
            next.categories = *changes.categories;
        }
        return next;
    }
};

using CatalogPageCache = std::map<CatalogCacheKey, CatalogPageState>;

}  // namespace corvane
