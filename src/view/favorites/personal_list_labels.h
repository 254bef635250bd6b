#pragma once
// Texts the favourites and history pages share for a title: its type label, the subtitle
// of a card, the rating with one decimal, and the plain map a card binds to.

#include <QString>
#include <QVariantMap>
#include <optional>

#include "model/catalog_item_model.h"

namespace corvane {

// "movie" "Filme", "series" "Serie", "live" "TV", anything else "Catalogo".
QString listTypeLabel(const QString& contentType);
// The category name when the item has one (an empty one counts), else the type label.
QString listItemSubtitle(const CatalogItemModel& item);
// One decimal with a point ("8.5"); empty without a rating.
QString listRatingText(const std::optional<double>& rating);
bool isLiveItem(const CatalogItemModel& item);

// What a card of either page shows: item (the record, to open it), id, title, subtitle,
// live, posterUrl (empty when none), bucket, placeholderIcon, ratingText.
QVariantMap listCardFields(const CatalogItemModel& item);

}  // namespace corvane
