#pragma once
// The title page's rules on a title's sources: labels, orders, which group and source the
// page starts on, the one-source-per-episode list with the state merged over every copy of
// an episode, the episode the play action resumes, watched tests and the local watched
// changes, and the page's title and picture chains. Plain functions: none changes its
// arguments, so the page's state and the tests call them directly.
//
// Episode key: (seasonNumber, episodeNumber) of a source that has both. Absent position or
// progress counts as 0. Dates are read with readIsoDateTime (no date when unreadable).

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

#include "model/catalog_detail_model.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"

namespace corvane::title_detail {

using EpisodeKey = std::pair<qint64, qint64>;

// --- labels -------------------------------------------------------------------------------

// The label shown for a group: the group title trimmed and cleaned of a leading
// "Filme(s) |" / "Serie(s) |" / "Série(s) |" in any case (blanks of any kind around the bar);
// "Fonte principal" for an absent or blank group; the trimmed title when nothing remains.
QString cleanSourceLabel(const std::optional<QString>& groupTitle);
QString sourceLabel(const CatalogSourceModel& source);
inline const QString kMainSourceLabel = QStringLiteral("Fonte principal");

// --- tests on one source ------------------------------------------------------------------

std::optional<EpisodeKey> episodeKey(const CatalogSourceModel& source);
// Not watched, and past the first 5 s or with some progress.
bool hasStarted(const CatalogSourceModel& source);
// Past the first 5 s, with some progress, or watched.
bool hasAnyPlayback(const CatalogSourceModel& source);

// --- orders (negative: a first, 0: equal, positive: b first) ------------------------------

// Season, then episode (absent counts 0), then rawTitle in code-unit order.
int compareEpisodes(const CatalogSourceModel& a, const CatalogSourceModel& b);
// Newest lastPlayedAt first; sources without a readable date after every dated one.
int compareLatestPlaybackDesc(const CatalogSourceModel& a, const CatalogSourceModel& b);
// Furthest position first, then most progress, then the latest played.
int compareMoviePlaybackDesc(const CatalogSourceModel& a, const CatalogSourceModel& b);
// A stable sort by one of the orders above: equal sources keep their relative order.
QList<CatalogSourceModel> sortedBy(QList<CatalogSourceModel> sources,
                                   int (*compare)(const CatalogSourceModel&,
                                                  const CatalogSourceModel&));

// --- the initial choices ------------------------------------------------------------------

// The label of the started source latest in episode order, else the label held by most
// sources (the one met first on a tie); none for no sources.
std::optional<QString> initialSourceLabel(const QList<CatalogSourceModel>& sources);
std::optional<QString> bestSourceLabel(const QList<CatalogSourceModel>& sources);
// Among the active sources (all when none is): the most played, else the latest played
// (a lastPlayedAt text counts even unreadable), else the first; none for no sources.
std::optional<CatalogSourceModel> initialMovieSource(const QList<CatalogSourceModel>& sources);
// A movie starts on initialMovieSource, any other type on its first source.
std::optional<qint64> initialMovieSourceId(const QString& contentType,
                                           const QList<CatalogSourceModel>& sources);
// Whether some source shows this label / has this id: a choice the user made is kept over a
// new detail only while it still exists.
bool hasSourceLabel(const QList<CatalogSourceModel>& sources, const QString& label);
bool hasSourceId(const QList<CatalogSourceModel>& sources, qint64 id);

// --- episodes -----------------------------------------------------------------------------

// One source per episode: the label's source where it has one (its last), else the
// episode's first; each with the state merged over all copies of the episode. Sources
// without an episode key are all listed. In episode order.
QList<CatalogSourceModel> episodesForSelectedSource(const QList<CatalogSourceModel>& sources,
                                                    const std::optional<QString>& label);
// What every copy of source's episode knows: watched by any copy shows watched at 100 %;
// else the first copy with progress lends its progress; the newest play date is taken.
// A source without an episode key comes back unchanged.
CatalogSourceModel withCanonicalEpisodeState(const CatalogSourceModel& source,
                                             const QList<CatalogSourceModel>& sources);
// The first source with the newest readable lastPlayedAt; none without any date.
std::optional<CatalogSourceModel> latestPlayedEpisode(const QList<CatalogSourceModel>& episodes);

// smartEpisodeToPlay of an empty list.
class NoEpisodeError : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Nenhum episodio disponivel.";
    NoEpisodeError() : std::runtime_error(kMessage) {}
};
// The episode a series' play action resumes: the one in progress that was played last,
// the one after the last played when that was finished, else by the list's state.
// Throws NoEpisodeError for an empty list.
CatalogSourceModel smartEpisodeToPlay(const QList<CatalogSourceModel>& episodes);

// The first episode that is the same as source: the same season and episode numbers when
// source has both, else the same id (two unnumbered sources are two different things).
std::optional<CatalogSourceModel> matchingEpisode(const QList<CatalogSourceModel>& episodes,
                                                  const CatalogSourceModel& source);
// Its position in episodes, -1 when absent; the same matching as matchingEpisode.
qsizetype matchingEpisodeIndex(const QList<CatalogSourceModel>& episodes,
                               const CatalogSourceModel& source);

// --- watched ------------------------------------------------------------------------------

// Every episode key of the title has a watched copy (false without any key).
bool isSeriesWatched(const QList<CatalogSourceModel>& sources);
// The same over one season's numbered sources, of one label when given (no fallback).
bool isSeasonWatchedForSource(const QList<CatalogSourceModel>& sources, qint64 season,
                              const std::optional<QString>& label);
int seasonEpisodeCountForSource(const QList<CatalogSourceModel>& sources, qint64 season,
                                const std::optional<QString>& label);

// The list source with a played source's state: its watched flag, and its position,
// duration, progress and play date where it has them; completedAt cleared when not watched.
CatalogSourceModel copyWatchedState(const CatalogSourceModel& listSource,
                                    const CatalogSourceModel& played);
// The list with played merged into every source of the same id and, when played has both
// numbers, of the same episode; order and all other fields kept.
QList<CatalogSourceModel> replaceSource(const QList<CatalogSourceModel>& sources,
                                        const CatalogSourceModel& played);
// Marked watched (100 %, completed now) or not (0 %, no completion), position 0.
CatalogSourceModel markedWatched(const CatalogSourceModel& source, bool watched,
                                 const QString& now);
QList<CatalogSourceModel> withAllSourcesWatched(const QList<CatalogSourceModel>& sources,
                                                bool watched);
// Only the sources of that season that have an episode number.
QList<CatalogSourceModel> withSeasonWatched(const QList<CatalogSourceModel>& sources, qint64 season,
                                            bool watched);
// Only the sources with an episode key.
QList<CatalogSourceModel> withSeriesWatched(const QList<CatalogSourceModel>& sources, bool watched);

// --- titles and pictures ------------------------------------------------------------------

// The first non-empty logoUrl.
std::optional<QString> firstSourceLogo(const QList<CatalogSourceModel>& sources);
// A live channel's name without its trailing quality word ("Canal FHD (backup)" → "Canal").
QString displayLiveTitle(const QString& title);
QString displayCatalogTitle(const CatalogItemModel& item);
// The page's title: the metadata's title when not empty, else displayCatalogTitle.
QString pageTitle(const CatalogDetailModel& detail);

// A text, or none when absent or empty: an empty URL is no picture at every step of the
// chains below.
std::optional<QString> nonEmpty(const std::optional<QString>& text);
// A live channel's logo: the preferred source's, else the first of its sources; none for
// other types.
std::optional<QString> channelLogo(const CatalogDetailModel& detail,
                                   const QList<CatalogSourceModel>& sources,
                                   const std::optional<CatalogSourceModel>& preferred);
// The poster asset, else the item's poster, else the channel logo.
std::optional<QString> pagePosterUrl(const CatalogDetailModel& detail,
                                     const std::optional<QString>& channelLogo);
// The backdrop (or banner) asset, else the item's backdrop; a movie or series also falls
// back to the poster, a live channel never does.
std::optional<QString> pageBackdropUrl(const CatalogDetailModel& detail,
                                       const std::optional<QString>& posterUrl);

// The source the page plays and highlights. A series: the picked episode found in the
// label's list, else the one to resume; other types: the selected source, else the first.
std::optional<CatalogSourceModel> preferredSource(
    const QString& contentType, const QList<CatalogSourceModel>& sources,
    const std::optional<QString>& selectedLabel, const std::optional<qint64>& selectedMovieId,
    const std::optional<CatalogSourceModel>& pickedSeriesSource);
// The series case from the label's episode row the page already built (saves building it
// twice per build): the picked episode as the row shows it, else the one to resume; none
// for an empty row.
std::optional<CatalogSourceModel> preferredSeriesSource(
    const QList<CatalogSourceModel>& episodes,
    const std::optional<CatalogSourceModel>& pickedSeriesSource);

}  // namespace corvane::title_detail
