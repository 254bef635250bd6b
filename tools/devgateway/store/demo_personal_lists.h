#pragma once
// The demo account's favourites and watch history as a first run shows them: one profile
// with favourite movies, series and channels and a history whose completion times come
// with "Z", with a negative offset late in the evening, and without a zone; another
// profile whose only favourites are channels.

#include <QtGlobal>

namespace devgw {

class DemoCatalog;

struct DemoPersonalLists {
    static constexpr qint64 kFavoriteMovies[] = {2, 5, 12};
    static constexpr qint64 kFavoriteSeries[] = {61, 65};
    static constexpr qint64 kFavoriteChannels[] = {76, 78, 81};
    // Completed at 2026-11-28T23:10:00-03:00: the 28th in Sao Paulo, the 29th in UTC.
    static constexpr qint64 kEveningOffsetMovie = 12;
    static constexpr qint64 kUtcMovie = 15;
    static constexpr qint64 kNoZoneSeries = 63;
    static constexpr qint64 kChannelWatched = 78;
    static inline const char* kEveningOffsetTime = "2026-11-28T23:10:00-03:00";
    static inline const char* kUtcTime = "2026-11-27T18:30:00Z";
    static inline const char* kNoZoneTime = "2026-11-26 21:00:00";
    static inline const char* kChannelPlayedTime = "2026-11-25T20:00:00Z";
};

// fullProfileId gets favourites of every kind and the history above; channelsProfileId
// (when not 0) only channel favourites. Call once, after seedDemoStartingState.
void seedDemoPersonalLists(DemoCatalog& catalog, qint64 accountId, qint64 fullProfileId,
                           qint64 channelsProfileId);

}  // namespace devgw
