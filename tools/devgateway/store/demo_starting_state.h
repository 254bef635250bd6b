#pragma once
// What a first run of the development gateway shows beyond the plain catalogue: the demo
// account's first profile has titles in progress (a movie part-watched, a series with one
// episode watched and the next started, a series followed in a second list entry), and the
// trending list has entries without a backdrop and with an empty title.

#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace devgw {

class DemoCatalog;

// The catalogue's own ids used by the starting state.
struct DemoStartingTitles {
    static constexpr qint64 kMovieInProgress = 7;
    static constexpr qint64 kSeriesInProgress = 61;  // the first series
    static constexpr qint64 kSeriesInTwoEntries = 62;
    static inline const char* kSecondEntry = "Maratona Series";
};

// The second list entry's episodes and the progress of the given profile. Call once.
void seedDemoStartingState(DemoCatalog& catalog, qint64 accountId, qint64 profileId);

// Strips the backdrop from the third entry and the title from the fourth.
void addTrendingVariety(nlohmann::ordered_json& items);

}  // namespace devgw
