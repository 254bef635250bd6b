#pragma once
// Which source the popular screen plays when a card's play button is pressed: for a movie
// the one played last, for a series the episode to go on with.

#include <QDateTime>
#include <QString>
#include <optional>

#include "model/catalog_detail_model.h"
#include "model/catalog_source_model.h"

namespace corvane {

// The active sources only; none when there is none. Among sources with equal keys the
// detail's order holds.
std::optional<CatalogSourceModel> popularPlaybackSource(const CatalogDetailModel& detail);

// Season, then episode (absent numbers count as 0), then source id, ascending.
bool popularEpisodeOrder(const CatalogSourceModel& a, const CatalogSourceModel& b);
// Newest last-played time first.
bool popularMostRecentSourceFirst(const CatalogSourceModel& a, const CatalogSourceModel& b);
// The text's instant; none, empty or unreadable gives the epoch (local time).
QDateTime popularDate(const std::optional<QString>& text);

}  // namespace corvane
