#pragma once
// The demo people: for each name of the demo catalogue, the facts, pictures, catalogue
// credits and TMDB filmography the gateway's person operation answers with. Built from
// the person's index, so the same on every start; the catalogue credits come from the
// titles that list the person.

#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

#include "store/demo_catalog.h"

namespace devgw {

class DemoPeople {
public:
    // The person index of a TMDB person id, or none for an id no demo person has.
    static std::optional<int> indexOf(const DemoCatalog& catalog, qint64 tmdbPersonId);

    // The whole "dados" of the person operation.
    static Json detailJson(const DemoCatalog& catalog, const DemoProfileState& state, int person,
                           const QString& origin);

    // Whether the gateway is still completing the person (a blank biography, no TMDB
    // filmography yet).
    static bool queued(int person);
    // The title of entry k of the person's filmography outside the catalogue.
    static QString filmTitle(int person, int k);
};

}  // namespace devgw
