/*
 * Derives what the season and episode cards show and what a watched toggle does to an episode.
 * seasonCardValues and episodeCardValues walk their rows and ask the small functions above them
 * for the fields that need a fallback or a rule, giving lists of maps. For a toggle,
 * episodeWatchedTargets picks the source ids to send and episodeToggled builds the state to store
 * once they are accepted. No state is kept here; even the time of a toggle comes in as text.
 */
#include "view/title_detail/catalog_detail_series_widgets.h"

#include <QVariantMap>
#include <algorithm>

#include "view/title_detail/catalog_detail_helpers.h"
#include "view/title_detail/catalog_detail_hero.h"

namespace corvane::title_detail {

namespace {

QString firstNonEmpty(std::initializer_list<std::optional<QString>> texts) {
    // An empty text counts the same as an absent one, so a caller has only isEmpty() to test on
    // the result.
    for (const auto& text : texts) {
        if (text && !text->isEmpty()) {
            return *text;
        }
    }
    return QString();
}

}  // namespace

QString seasonCardName(const SeasonDetailModel& season) {
    if (season.name && !season.name->isEmpty()) {
        return *season.name;
    }
    return QStringLiteral("Temporada %1").arg(season.seasonNumber);
}

int seasonCardEpisodeCount(const QList<CatalogSourceModel>& sources,
                           const SeasonDetailModel& season, const std::optional<QString>& label) {
    // A count of 0 means the label holds nothing of this season. With 3 matching sources the card
    // says 3 even if the season lists 10 episodes; with none it says 10.
    const int count = seasonEpisodeCountForSource(sources, season.seasonNumber, label);
    return count > 0 ? count : static_cast<int>(season.episodes.size());
}

bool seasonCardWatched(const QList<CatalogSourceModel>& sources, qint64 season,
                       const std::optional<QString>& label) {
    // Passing no label widens the question from one group to the sources of every group. A page
    // without a label skips this branch and asks that same wide question below.
    if (label && seasonEpisodeCountForSource(sources, season, label) == 0) {
        return isSeasonWatchedForSource(sources, season, std::nullopt);
    }
    return isSeasonWatchedForSource(sources, season, label);
}

QString episodeCardLabel(const CatalogSourceModel& episode) {
    if (episode.seasonNumber && episode.episodeNumber) {
        // Width 2 with a zero fill pads short numbers and cuts none: season 1, episode 3 gives
        // "T01 E03", and episode 112 gives "T01 E112".
        return QStringLiteral("T%1 E%2")
            .arg(*episode.seasonNumber, 2, 10, QLatin1Char('0'))
            .arg(*episode.episodeNumber, 2, 10, QLatin1Char('0'));
    }
    return episode.rawTitle;
}

QString episodeCardSubtitle(const CatalogSourceModel& episode) {
    const QString text = firstNonEmpty({episode.episodeTitle, episode.groupTitle});
    return text.isEmpty() ? episode.rawTitle : text;
}

QString episodeCardPicture(const CatalogSourceModel& episode) {
    return firstNonEmpty({episode.thumbnailUrl, episode.logoUrl});
}

bool episodeCardShowsProgress(const CatalogSourceModel& episode) {
    return !episode.isWatched && episode.progressPercent.value_or(0) > 0;
}

bool episodeCardSelected(const CatalogSourceModel& episode,
                         const std::optional<CatalogSourceModel>& current) {
    if (!current) {
        return false;
    }
    // Numbers find the same episode in another group, where its source id differs. An episode
    // lacking one goes by id, because two absent numbers compare equal and every unnumbered card
    // would look selected.
    if (!episode.seasonNumber || !episode.episodeNumber) {
        return episode.id == current->id;
    }
    return episode.seasonNumber == current->seasonNumber &&
           episode.episodeNumber == current->episodeNumber;
}

QList<qint64> episodeWatchedTargets(const QList<CatalogSourceModel>& sources,
                                    const CatalogSourceModel& shown, bool watched) {
    if (watched) {
        return {shown.id};
    }
    const auto key = episodeKey(shown);
    QList<qint64> ids;
    for (const CatalogSourceModel& s : sources) {
        // Without a key the id decides, since two sources that both lack one would pass as the
        // same episode. If copies 11 and 42 share a key and only 42 is watched, the result is {42}
        // even when the shown copy is 11.
        const bool same = key ? episodeKey(s) == key : s.id == shown.id;
        if (same && s.isWatched && !ids.contains(s.id)) {
            ids.append(s.id);
        }
    }
    // At least one id is returned, so the toggle still reaches the gateway when the lists hold no
    // watched copy.
    if (ids.isEmpty()) {
        ids.append(shown.id);
    }
    return ids;
}

// An absent value given to copyWith keeps the old one, so nullopt alone cannot erase completedAt;
// clearCompletedAt does that. For the same reason un-watching passes an explicit position of 0,
// while watching hands back the position the episode had.
CatalogSourceModel episodeToggled(const CatalogSourceModel& episode, bool watched,
                                  const QString& now) {
    // Un-watching starts the episode over, as the gateway does: a kept position would
    // offer to resume an episode the user wants to see again from its start.
    return episode.copyWith({
        .isWatched = watched,
        .progressPercent = watched ? 100.0 : 0.0,
        .positionSeconds = watched ? episode.positionSeconds : std::optional<qint64>(0),
        .completedAt = watched ? std::optional(now) : std::nullopt,
        .clearCompletedAt = !watched,
    });
}

QVariantList seasonCardValues(const QList<SeasonDetailModel>& seasons,
                              const QList<CatalogSourceModel>& sources,
                              const std::optional<QString>& label,
                              const std::optional<qint64>& currentSeason) {
    QVariantList out;
    out.reserve(seasons.size());
    for (const SeasonDetailModel& season : seasons) {
        out.append(QVariantMap{
            {QStringLiteral("seasonNumber"), season.seasonNumber},
            {QStringLiteral("name"), seasonCardName(season)},
            {QStringLiteral("countText"),
             QStringLiteral("%1 episodios").arg(seasonCardEpisodeCount(sources, season, label))},
            {QStringLiteral("selected"), currentSeason && *currentSeason == season.seasonNumber},
            {QStringLiteral("watched"), seasonCardWatched(sources, season.seasonNumber, label)},
            {QStringLiteral("posterUrl"), season.posterUrl.value_or(QString())},
        });
    }
    return out;
}

QVariantList episodeCardValues(const QList<CatalogSourceModel>& episodes,
                               const std::optional<CatalogSourceModel>& current) {
    QVariantList out;
    out.reserve(episodes.size());
    for (const CatalogSourceModel& e : episodes) {
        // The whole source travels with its card, so it can be given back to a call such as
        // playEpisode, which takes a CatalogSourceModel in a QVariant. The progress is clamped for
        // display: 130 shows as 100 and an absent value as 0.
        out.append(QVariantMap{
            {QStringLiteral("source"), QVariant::fromValue(e)},
            {QStringLiteral("id"), e.id},
            {QStringLiteral("label"), episodeCardLabel(e)},
            {QStringLiteral("rawTitle"), e.rawTitle},
            {QStringLiteral("subtitle"), episodeCardSubtitle(e)},
            {QStringLiteral("pictureUrl"), episodeCardPicture(e)},
            {QStringLiteral("showProgress"), episodeCardShowsProgress(e)},
            {QStringLiteral("progress"), std::clamp(e.progressPercent.value_or(0), 0.0, 100.0)},
            {QStringLiteral("selected"), episodeCardSelected(e, current)},
            {QStringLiteral("watched"), e.isWatched},
            {QStringLiteral("rating"), e.tmdbRating ? oneDecimal(*e.tmdbRating) : QString()},
        });
    }
    return out;
}

}  // namespace corvane::title_detail
