/*
 * Decides what a title page does around playback, working on lists handed in: it merges a player's
 * progress into a source, picks the episode to move on to, and turns an episode or season into a
 * scroll offset. A player result goes through sourceFromPlayerResult, the caller puts the merged
 * source into its lists, and seriesSourceAfterPlayback then reads those updated lists. Both scroll
 * functions end in targetAt. SeriesEpisodeState alone has memory: it keeps the pick as a copy and
 * matches it against the list it is given at each lookup.
 */
#include "view/title_detail/catalog_detail_playback.h"

#include <algorithm>

#include "view/title_detail/catalog_detail_helpers.h"

namespace corvane::title_detail {

namespace {

std::optional<ScrollTarget> targetAt(qsizetype index, double stride,
                                     std::optional<double> maxOffset, int durationMs) {
    // A negative index is how a failed episode match arrives, and it gives no scroll. With a
    // stride of 228 and a largest offset of 500, index 2 gives 456, while index 3 gives 684 and is
    // cut to 500.
    if (!maxOffset || index < 0) {
        return std::nullopt;
    }
    // std::clamp needs a lower bound that is not above the upper one, so a negative maxOffset is
    // raised to 0 first.
    const double end = std::max(0.0, *maxOffset);
    return ScrollTarget{std::clamp(static_cast<double>(index) * stride, 0.0, end), durationMs};
}

}  // namespace

CatalogSourceModel sourceWithPlaybackProgress(const CatalogSourceModel& source,
                                              const PlaybackProgressModel& progress) {
    return source.copyWith({
        .isWatched = progress.completed(),
        .progressPercent = progress.progressPercent,
        .positionSeconds = progress.positionSeconds,
        .durationSeconds = progress.durationSeconds,
        .completedAt = nonEmpty(progress.completedAt),
        .lastPlayedAt = nonEmpty(progress.lastPlayedAt),
    });
}

std::optional<CatalogSourceModel> sourceFromPlayerResult(
    const CatalogSourceModel& source, const std::optional<PlayerResult>& result) {
    if (!result || !result->progress) {
        return std::nullopt;
    }
    return sourceWithPlaybackProgress(source, *result->progress);
}

CatalogSourceModel nextSeriesSourceAfterPlayback(const QList<CatalogSourceModel>& sources,
                                                 const std::optional<QString>& label,
                                                 const CatalogSourceModel& played) {
    const QList<CatalogSourceModel> episodes = episodesForSelectedSource(sources, label);
    const qsizetype at = matchingEpisodeIndex(episodes, played);
    if (at < 0) {
        return played;
    }
    // With episodes 1 to 3 in order and episode 2 finished, at is 1 and episode 3 is returned.
    // With episode 3 finished, at + 1 equals the size, so the list's own copy of episode 3 comes
    // back.
    if (played.isWatched && at + 1 < episodes.size()) {
        return episodes[at + 1];
    }
    return episodes[at];
}

std::optional<CatalogSourceModel> seriesSourceAfterPlayback(
    const QString& contentType, const QList<CatalogSourceModel>& sources,
    const std::optional<QString>& label, const CatalogSourceModel& played) {
    if (contentType != QLatin1String("series") || !played.lastPlayedAt) {
        return std::nullopt;
    }
    return nextSeriesSourceAfterPlayback(sources, label, played);
}

std::optional<CatalogSourceModel> episodeForSeason(const QList<CatalogSourceModel>& sources,
                                                   const std::optional<QString>& label,
                                                   qint64 season) {
    // The season's episodes are collected first so that smartEpisodeToPlay chooses among them
    // alone. An episode without a season number equals no season and drops out.
    QList<CatalogSourceModel> ofSeason;
    for (const CatalogSourceModel& s : episodesForSelectedSource(sources, label)) {
        if (s.seasonNumber == season) {
            ofSeason.append(s);
        }
    }
    if (ofSeason.isEmpty()) {
        return std::nullopt;
    }
    return smartEpisodeToPlay(ofSeason);
}

std::optional<ScrollTarget> seasonScrollTarget(const QList<SeasonDetailModel>& seasons,
                                               const CatalogSourceModel& source,
                                               std::optional<double> maxOffset) {
    if (!maxOffset || !source.seasonNumber) {
        return std::nullopt;
    }
    // The offset follows the season's place in the list, not its number: when season 0 comes
    // first, season 1 is at index 1 and scrolls to 198.
    const auto it = std::find_if(seasons.begin(), seasons.end(), [&](const auto& season) {
        return season.seasonNumber == *source.seasonNumber;
    });
    if (it == seasons.end()) {
        return std::nullopt;
    }
    return targetAt(it - seasons.begin(), kSeasonStridePx, maxOffset, kPositionScrollMs);
}

std::optional<ScrollTarget> episodeScrollTarget(const QList<CatalogSourceModel>& episodes,
                                                const CatalogSourceModel& source,
                                                std::optional<double> maxOffset, int durationMs) {
    if (!maxOffset) {
        return std::nullopt;
    }
    return targetAt(matchingEpisodeIndex(episodes, source), kEpisodeStridePx, maxOffset,
                    durationMs);
}

SeasonTap seasonTap(const QList<CatalogSourceModel>& sources, const std::optional<QString>& label,
                    qint64 season, std::optional<double> episodeMaxOffset) {
    SeasonTap tap;
    tap.episode = episodeForSeason(sources, label, season);
    if (tap.episode) {
        // The index is looked up in the label's full list because the row holds the episodes of
        // all its seasons; an index within the season alone would stop too early.
        tap.episodeScroll = episodeScrollTarget(episodesForSelectedSource(sources, label),
                                                *tap.episode, episodeMaxOffset, kSeasonTapScrollMs);
    }
    return tap;
}

bool SeriesEpisodeState::select(const std::optional<CatalogSourceModel>& source) {
    if (!source) {
        return false;
    }
    m_selected = source;
    return true;
}

std::optional<CatalogSourceModel> SeriesEpisodeState::currentIn(
    const QList<CatalogSourceModel>& sources, const std::optional<QString>& label) const {
    if (!m_selected) {
        return std::nullopt;
    }
    return currentInEpisodes(episodesForSelectedSource(sources, label));
}

std::optional<CatalogSourceModel> SeriesEpisodeState::currentInEpisodes(
    const QList<CatalogSourceModel>& episodes) const {
    return m_selected ? matchingEpisode(episodes, *m_selected) : std::nullopt;
}

bool SeriesEpisodeState::takeInitialPosition(const QString& contentType,
                                             const std::optional<CatalogSourceModel>& preferred) {
    if (contentType != QLatin1String("series") || !preferred) {
        return false;
    }
    // The remembered id makes a repeated call for the same episode return false, so a later
    // rebuild does not pull the rows away from where the user scrolled them. While nothing is
    // remembered the comparison is false and the first call passes.
    if (m_positionedSourceId == preferred->id) {
        return false;
    }
    m_positionedSourceId = preferred->id;
    return true;
}

}  // namespace corvane::title_detail
