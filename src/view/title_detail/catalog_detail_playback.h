#pragma once
// The title page around playback and the series rows: the source copy a player's progress
// record makes, the episode the page moves to after playback, a season's episode to resume,
// where the season and episode rows scroll to, and the page's picked episode with the
// "position once per preferred episode" memory. Plain C++: the page's state owns a
// SeriesEpisodeState, asks these functions, and runs the scroll animations they describe.

#include <QList>
#include <QString>
#include <optional>

#include "model/catalog_source_model.h"
#include "model/playback_progress_model.h"
#include "model/season_detail_model.h"

namespace corvane::title_detail {

// One season card (180 px) and its gap; one episode card (210 px) and its gap.
inline constexpr double kSeasonStridePx = 198;
inline constexpr double kEpisodeStridePx = 228;
// Scrolling to the page's episode, and the quicker scroll of a tapped season.
inline constexpr int kPositionScrollMs = 360;
inline constexpr int kSeasonTapScrollMs = 320;

// Where a row animates to, with an ease-out cubic curve.
struct ScrollTarget {
    double offset = 0;
    int durationMs = kPositionScrollMs;
    bool operator==(const ScrollTarget&) const = default;
};

// The played source with the record's state: watched exactly when the record is completed;
// the record's progress, position and duration; its completedAt and lastPlayedAt unless
// absent or empty, which keep the source's own.
CatalogSourceModel sourceWithPlaybackProgress(const CatalogSourceModel& source,
                                              const PlaybackProgressModel& progress);
// The same from what the player closed with: none without a progress record (casting, a
// hand-over to the next episode), when the page changes nothing.
std::optional<CatalogSourceModel> sourceFromPlayerResult(const CatalogSourceModel& source,
                                                         const std::optional<PlayerResult>& result);

// After a played source was merged into sources: the episode a series moves on to. The one
// after it in the label's list when it was finished (itself when it is the last), the
// played one when it was stopped, and the played source itself when the list lacks it.
CatalogSourceModel nextSeriesSourceAfterPlayback(const QList<CatalogSourceModel>& sources,
                                                 const std::optional<QString>& label,
                                                 const CatalogSourceModel& played);
// What the page picks after taking a played source back: only a series, and only when the
// source carries a play date text (an empty one included); else none.
std::optional<CatalogSourceModel> seriesSourceAfterPlayback(
    const QString& contentType, const QList<CatalogSourceModel>& sources,
    const std::optional<QString>& label, const CatalogSourceModel& played);

// The label's episodes of one season to resume (smartEpisodeToPlay); none without any.
std::optional<CatalogSourceModel> episodeForSeason(const QList<CatalogSourceModel>& sources,
                                                   const std::optional<QString>& label,
                                                   qint64 season);

// maxOffset is the row's largest scroll offset, none while the row is not laid out (no
// scroll then). The offset is index × stride clamped to 0..maxOffset.
std::optional<ScrollTarget> seasonScrollTarget(const QList<SeasonDetailModel>& seasons,
                                               const CatalogSourceModel& source,
                                               std::optional<double> maxOffset);
std::optional<ScrollTarget> episodeScrollTarget(const QList<CatalogSourceModel>& episodes,
                                                const CatalogSourceModel& source,
                                                std::optional<double> maxOffset,
                                                int durationMs = kPositionScrollMs);

// A season card tapped: the episode to pick (without the usual scroll of both rows) and the
// episode row's own quicker scroll to it; the seasons row stays.
struct SeasonTap {
    std::optional<CatalogSourceModel> episode;
    std::optional<ScrollTarget> episodeScroll;
};
SeasonTap seasonTap(const QList<CatalogSourceModel>& sources, const std::optional<QString>& label,
                    qint64 season, std::optional<double> episodeMaxOffset);

// The page's series memory: the episode picked last, and the preferred episode the rows
// were last positioned on. A new detail keeps both; the pick is looked up again in the new
// lists.
class SeriesEpisodeState {
public:
    // Picks an episode; false (nothing changes) for none.
    bool select(const std::optional<CatalogSourceModel>& source);
    const std::optional<CatalogSourceModel>& selected() const { return m_selected; }
    // The picked episode as the label's list now shows it; none when not picked or gone.
    std::optional<CatalogSourceModel> currentIn(const QList<CatalogSourceModel>& sources,
                                                const std::optional<QString>& label) const;
    // The same in the label's episode row the page already built.
    std::optional<CatalogSourceModel> currentInEpisodes(
        const QList<CatalogSourceModel>& episodes) const;
    // Called on every build: true once per new preferred episode of a series, when the
    // rows should be positioned on it after the next frame.
    bool takeInitialPosition(const QString& contentType,
                             const std::optional<CatalogSourceModel>& preferred);
    std::optional<qint64> positionedSourceId() const { return m_positionedSourceId; }
    // The rows already stand where they should for this episode (a tapped season scrolls
    // only the episode row): the next build does not position them on it again.
    void markPositioned(qint64 sourceId) { m_positionedSourceId = sourceId; }

private:
    std::optional<CatalogSourceModel> m_selected;
    std::optional<qint64> m_positionedSourceId;
};

}  // namespace corvane::title_detail
