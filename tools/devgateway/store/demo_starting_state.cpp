/*
 * Adds a second set of episodes for one series to the demo catalogue and gives one profile titles
 * in progress. seedDemoStartingState() first has listEpisodesAlsoUnder() create the copied
 * sources, because the progress it saves next is found among them by category.
 * addTrendingVariety() stands apart and alters a JSON list that is already built.
 */
#include "store/demo_starting_state.h"

#include "store/demo_catalog.h"

namespace devgw {

void DemoCatalog::listEpisodesAlsoUnder(qint64 itemId, const QString& category,
                                        const QString& groupTitle) {
    const auto at = m_itemIndex.constFind(itemId);
    if (at == m_itemIndex.cend()) {
        return;
    }
    DemoItem& item = m_items[*at];
    // A copy of the list: newSource() works on the same item, and the ids it adds must not be
    // walked as originals.
    const QList<qint64> originals = item.sourceIds;
    for (qint64 id : originals) {
        // Copied by value, since adding a source may move the stored ones.
        const DemoSource original = *source(id);
        if (!original.season) {
            continue;
        }
        DemoSource& copy = newSource(item);
        // The assignment below overwrites the whole record, so the new id is kept and put back.
        const qint64 copyId = copy.id;
        copy = original;
        copy.id = copyId;
        copy.category = category;
        copy.groupTitle = groupTitle;
        copy.rawTitle = original.rawTitle + QStringLiteral(" [MS]");
    }
}

void seedDemoStartingState(DemoCatalog& catalog, qint64 accountId, qint64 profileId) {
    const QString second = QString::fromLatin1(DemoStartingTitles::kSecondEntry);
    if (const DemoItem* twoEntries = catalog.item(DemoStartingTitles::kSeriesInTwoEntries)) {
        catalog.listEpisodesAlsoUnder(twoEntries->id, second,
                                      QStringLiteral("Maratonas | ") + twoEntries->title);
    }
    DemoProfileState& state = catalog.profile(accountId, profileId);
    // Saved oldest first: the row lists the latest play first.
    if (const DemoItem* twoEntries = catalog.item(DemoStartingTitles::kSeriesInTwoEntries)) {
        for (qint64 id : twoEntries->sourceIds) {
            const DemoSource* src = catalog.source(id);
            if (src && src->category == second && src->season == 1 && src->episode == 1) {
                catalog.setSourceWatched(state, *src, true);
            } else if (src && src->category == second && src->season == 1 && src->episode == 2) {
                // A fifth of the way in: a runtime of 50 gives 600 of 3000 seconds.
                catalog.saveProgress(state, *src, src->runtime * 60 / 5, src->runtime * 60);
            }
        }
    }
    if (const DemoItem* series = catalog.item(DemoStartingTitles::kSeriesInProgress)) {
        const auto episodes = catalog.episodesInOrder(*series);
        if (episodes.size() >= 2) {
            catalog.setSourceWatched(state, *episodes[0], true);
            catalog.saveProgress(state, *episodes[1], episodes[1]->runtime * 60 / 3,
                                 episodes[1]->runtime * 60);
        }
    }
    if (const DemoItem* movie = catalog.item(DemoStartingTitles::kMovieInProgress)) {
        if (const DemoSource* src = catalog.source(movie->sourceIds.value(0))) {
            catalog.saveProgress(state, *src, src->runtime * 60 * 2 / 5, src->runtime * 60);
        }
    }
}

void addTrendingVariety(nlohmann::ordered_json& items) {
    // Indexing a non-const JSON array past its end would fill it with nulls, so the size is
    // checked and a short list keeps its length.
    if (items.size() > 2) {
        items[2]["backdrop_url"] = nullptr;
    }
    if (items.size() > 3) {
        items[3]["title"] = "";
    }
}

}  // namespace devgw
