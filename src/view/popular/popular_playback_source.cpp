/*
 * Chooses the source to play among a title's active ones. Anything but a series takes the most
 * recently played source. A series is sorted into episode order and then tried in steps: the last
 * played episode if unfinished, the next one after it, the first unwatched one, and at last the
 * first of all. The sorts are stable, so ties keep the order they came in.
 */
#include "view/popular/popular_playback_source.h"

#include <algorithm>
#include <tuple>

#include "utils/iso_date.h"

namespace corvane {

namespace {

using Sources = QList<CatalogSourceModel>;

auto episodeKey(const CatalogSourceModel& s) {
    return std::make_tuple(s.seasonNumber.value_or(0), s.episodeNumber.value_or(0));
}

}  // namespace

QDateTime popularDate(const std::optional<QString>& text) {
    if (const auto moment = readIsoDateTime(text)) {
        return *moment;
    }
    // This old date puts sources that were never played behind those played since 1970.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

bool popularEpisodeOrder(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    return std::make_tuple(a.seasonNumber.value_or(0), a.episodeNumber.value_or(0), a.id) <
           std::make_tuple(b.seasonNumber.value_or(0), b.episodeNumber.value_or(0), b.id);
}

bool popularMostRecentSourceFirst(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    return popularDate(a.lastPlayedAt) > popularDate(b.lastPlayedAt);
}

std::optional<CatalogSourceModel> popularPlaybackSource(const CatalogDetailModel& detail) {
    Sources pool;
    for (const auto& source : detail.sources) {
        if (source.isActive) {
            pool.append(source);
        }
    }
    if (pool.isEmpty()) {
        return std::nullopt;
    }
    if (detail.item.contentType != QLatin1String("series")) {
        std::stable_sort(pool.begin(), pool.end(), popularMostRecentSourceFirst);
        return pool.first();
    }
    std::stable_sort(pool.begin(), pool.end(), popularEpisodeOrder);
    // Filled from the sorted pool, so episodes with the same last-played time stay in episode
    // order.
    Sources played;
    for (const auto& source : pool) {
        if (source.lastPlayedAt.has_value()) {
            played.append(source);
        }
    }
    std::stable_sort(played.begin(), played.end(), popularMostRecentSourceFirst);
    if (!played.isEmpty()) {
        const CatalogSourceModel& last = played.first();
        if (!last.isWatched) {
            return last;
        }
        // Another copy of the same episode is not "later".
        const auto lastKey = episodeKey(last);
        for (const auto& source : pool) {
            // The pool is in episode order, so the first larger key is the next available episode,
            // watched or not. After a watched season 1 episode 3 that may be episode 5 if 4 is
            // absent, or season 2 episode 1.
            if (episodeKey(source) > lastKey) {
                return source;
            }
        }
    }
    // Reached when nothing was played yet, or when the last played episode is watched and has no
    // later one.
    for (const auto& source : pool) {
        if (!source.isWatched) {
            return source;
        }
    }
    // All episodes are watched, so the series starts over.
    return pool.first();
}

}  // namespace corvane
