#pragma once
// Which source to play for a continue-watching title when the gateway cannot say: for a
// movie or a channel the source last watched, for a series the episode to go on with inside
// the list entry (label) the user was following. Also the small primitives the title page
// shares: date parse, episode order, the started test and the merge of one episode's state
// across its sources. Pure functions; the current time comes from the clock passed in.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "model/catalog_detail_model.h"
#include "model/catalog_source_model.h"

namespace corvane {

// Gives "now" in local time; empty means the system clock.
using ContinueClock = std::function<QDateTime()>;

// The label of the list entry a source came from: its category name, else its group title
// (both trimmed), else "Fonte principal".
QString continueSourceLabel(const CatalogSourceModel& source);

// Not watched, and past 5 s or with some progress.
bool continueHasStarted(const CatalogSourceModel& source);

// A date-time from the gateway ("2024-05-01 20:15:00" or ISO-8601 with "T", a zone and a
// fraction); without a zone it is local time. Anything else, or nothing, gives nullopt.
std::optional<QDateTime> continueParseDateTime(const std::optional<QString>& text);

// Three-way orders (negative: a first). Episode order: season, episode (absent as 0), then
// the raw title by code units. Latest first: by last play, newest first, undated last.
int continueCompareEpisodes(const CatalogSourceModel& a, const CatalogSourceModel& b);
int continueLatestFirst(const CatalogSourceModel& a, const CatalogSourceModel& b);

// The source with the watched and progress state of its episode merged in from every source
// of that episode in sources.
CatalogSourceModel continueWithCanonicalEpisodeState(const CatalogSourceModel& source,
                                                     const QList<CatalogSourceModel>& sources,
                                                     const ContinueClock& clock = {});

// One merged source per episode of the label, in episode order.
QList<CatalogSourceModel> continueEpisodesForLabel(const QList<CatalogSourceModel>& sources,
                                                   const std::optional<QString>& label,
                                                   const ContinueClock& clock = {});

// The label to follow; nullopt only without sources.
std::optional<QString> continueInitialSourceLabel(const QList<CatalogSourceModel>& sources,
                                                  const std::optional<QString>& preferredLabel);

// The episode to play among one label's episodes; nullopt for none.
std::optional<CatalogSourceModel> continueSmartEpisode(const QList<CatalogSourceModel>& episodes);

// The source to play for a title, or nullopt when it has no active source (or is a series
// whose active sources carry no episode numbers).
std::optional<CatalogSourceModel> continueWatchingSource(
    const CatalogDetailModel& detail, const std::optional<QString>& preferredLabel,
    const ContinueClock& clock = {});

}  // namespace corvane
