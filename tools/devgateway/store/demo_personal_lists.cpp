/*
 * Writes favourites and watch history for two demo profiles straight into their DemoProfileState.
 * seedDemoPersonalLists() inserts the favourite ids, then looks up the first source of each
 * history title and has seedRecord() store a progress record with a fixed time. A history title
 * the catalogue does not have is left out, while favourite ids go in without a lookup.
 */
#include "store/demo_personal_lists.h"

#include "store/demo_catalog.h"

namespace devgw {

namespace {

// A seeded record outside the ids the store hands out.
void seedRecord(DemoProfileState& state, const DemoSource& src, const QString& playedAt,
                bool completed) {
    DemoProgress& p = state.progress[src.id];
    p.id = 2000000 + src.id;
    p.itemId = src.itemId;
    p.sourceId = src.id;
    // The runtime is multiplied into seconds, and the floor of 1 keeps the duration above zero. A
    // runtime of 100 gives 6000, and an unfinished record then stands at 1500, the 25 percent set
    // below.
    p.duration = std::max(1, src.runtime) * 60;
    p.position = completed ? p.duration : p.duration / 4;
    p.percent = completed ? 100.0 : 25.0;
    p.lastPlayedAt = playedAt;
    if (completed) {
        p.completedAt = playedAt;
        p.completedBy = QStringLiteral("progress");
    }
    // Finished or seen a while ago: not for the continue-watching row.
    state.hiddenFromContinue.insert(src.itemId);
}

}  // namespace

void seedDemoPersonalLists(DemoCatalog& catalog, qint64 accountId, qint64 fullProfileId,
                           qint64 channelsProfileId) {
    using L = DemoPersonalLists;
    DemoProfileState& full = catalog.profile(accountId, fullProfileId);
    for (qint64 id : L::kFavoriteMovies) {
        full.favorites.insert(id);
    }
    for (qint64 id : L::kFavoriteSeries) {
        full.favorites.insert(id);
    }
    for (qint64 id : L::kFavoriteChannels) {
        full.favorites.insert(id);
    }
    // Null when the item is missing or has nothing to play, so each history entry below can drop
    // out without the others.
    const auto firstSource = [&](qint64 itemId) -> const DemoSource* {
        const DemoItem* item = catalog.item(itemId);
        if (!item) {
            return nullptr;
        }
        const auto ordered = catalog.episodesInOrder(*item);
        return ordered.isEmpty() ? nullptr : ordered.first();
    };
    if (const DemoSource* src = firstSource(L::kEveningOffsetMovie)) {
        seedRecord(full, *src, QString::fromLatin1(L::kEveningOffsetTime), true);
    }
    if (const DemoSource* src = firstSource(L::kUtcMovie)) {
        seedRecord(full, *src, QString::fromLatin1(L::kUtcTime), true);
    }
    if (const DemoSource* src = firstSource(L::kNoZoneSeries)) {
        seedRecord(full, *src, QString::fromLatin1(L::kNoZoneTime), true);
    }
    if (const DemoSource* src = firstSource(L::kChannelWatched)) {
        seedRecord(full, *src, QString::fromLatin1(L::kChannelPlayedTime), false);
    }

    if (channelsProfileId != 0) {
        // full is not used from here on, which matters if asking for another profile moves the
        // stored states.
        DemoProfileState& channels = catalog.profile(accountId, channelsProfileId);
        channels.favorites.insert(L::kFavoriteChannels[0]);
        channels.favorites.insert(L::kFavoriteChannels[2]);
    }
}

}  // namespace devgw
