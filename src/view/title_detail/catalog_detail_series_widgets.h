#pragma once
// What the season and episode cards of a series page show: names and counts with their
// fallbacks, the selected card, the check marks, the episode label and picture, and what an
// episode's watched toggle sends and changes. Plain functions over the page's sources.

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "model/catalog_source_model.h"
#include "model/season_detail_model.h"

namespace corvane::title_detail {

// The season's name, else "Temporada N".
QString seasonCardName(const SeasonDetailModel& season);
// The label's episodes of the season in the sources, else the season's own episodes.
int seasonCardEpisodeCount(const QList<CatalogSourceModel>& sources,
                           const SeasonDetailModel& season, const std::optional<QString>& label);
// Every episode of the season watched, over the label's sources; a season the label does
// not hold is judged over every list's sources, so its check can show and clear.
bool seasonCardWatched(const QList<CatalogSourceModel>& sources, qint64 season,
                       const std::optional<QString>& label);

// "T01 E03" for a numbered episode, else its raw title.
QString episodeCardLabel(const CatalogSourceModel& episode);
// The episode's title, else its group title, else its raw title.
QString episodeCardSubtitle(const CatalogSourceModel& episode);
// The thumbnail, else the logo; empty for none.
QString episodeCardPicture(const CatalogSourceModel& episode);
// The progress bar shows only on an unwatched episode with some progress.
bool episodeCardShowsProgress(const CatalogSourceModel& episode);
// The same episode as the current one: by numbers when it has both, else by id.
bool episodeCardSelected(const CatalogSourceModel& episode,
                         const std::optional<CatalogSourceModel>& current);

// The ids a watched toggle sends, one call each. Marking watched: the shown source.
// Marking not watched: every watched source of the episode in every list (the shown state
// is merged over them, so clearing one copy leaves it watched), the shown one when none is.
QList<qint64> episodeWatchedTargets(const QList<CatalogSourceModel>& sources,
                                    const CatalogSourceModel& shown, bool watched);
// The card's episode after its toggle: watched at 100 % completed now, or not watched at
// 0 % from position 0 without completion; duration and play date kept.
CatalogSourceModel episodeToggled(const CatalogSourceModel& episode, bool watched,
                                  const QString& now);

// The rows as QML reads them.
QVariantList seasonCardValues(const QList<SeasonDetailModel>& seasons,
                              const QList<CatalogSourceModel>& sources,
                              const std::optional<QString>& label,
                              const std::optional<qint64>& currentSeason);
QVariantList episodeCardValues(const QList<CatalogSourceModel>& episodes,
                               const std::optional<CatalogSourceModel>& current);

}  // namespace corvane::title_detail
