// The popular shelves: what the server's daily TMDb job would have cached for the account,
// built here from the demo catalogue. The shelves include the awkward cases a client meets:
// titles with only a poster, only a backdrop or neither, an empty catalogue title, no
// rating, and an empty shelf.

#include <QProcessEnvironment>
#include <algorithm>

#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"

namespace devgw {

namespace {

// Builds title shelves from the demo catalogue and returns them as JSON. popularJson picks ids by
// type and rating, looks each one up again and has entryJson write it, with some entries of the
// first shelf made incomplete on purpose. The times are constants and the entry ids count up from
// a fixed start, so the same catalogue and environment give the same answer to each caller.
const QString kDiscovery = QStringLiteral("tmdb_discovery_service_v1");

// toStdString encodes the text as UTF-8 for the JSON strings.
std::string s(const QString& text) {
    return text.toStdString();
}

// How a title's entry differs from a plain one.
enum class Variant { plain, posterOnly, backdropOnly, noPictures, noCatalogTitle, noRating };

// The texts point to string literals, so nothing here has to own them. itemIds is in display order
// and may be empty.
struct Shelf {
    const char* key;
    const char* title;
    const char* subtitle;
    const char* icon;
    QList<qint64> itemIds;
};

// id names the entry and item_id the catalogue title, so one title can sit on two shelves under
// different ids. A variant blanks or nulls a value but leaves its key in place.
Json entryJson(const DemoItem& item, const char* shelfKey, qint64 id, int rank, Variant variant) {
    Json t = Json::object();
    t["id"] = id;
    t["shelf_key"] = shelfKey;
    t["item_id"] = item.id;
    t["content_type"] = s(item.type);
    t["title"] = s(item.originalTitle);
    // Sent as an empty string and not as null, unlike a missing rating.
    t["catalog_title"] = variant == Variant::noCatalogTitle ? "" : s(item.title);
    t["overview"] = s(item.overview);
    t["tmdb_id"] = item.tmdbId;
    t["tmdb_media_type"] = item.type == QLatin1String("series") ? "tv" : "movie";
    t["rating"] = variant == Variant::noRating ? Json(nullptr) : Json(item.rating);
    t["release_year"] = item.year;
    // Each picture is switched off by two variants: backdropOnly and noPictures drop the poster,
    // posterOnly and noPictures the backdrop. The other variants keep both.
    const bool poster = variant != Variant::backdropOnly && variant != Variant::noPictures;
    const bool backdrop = variant != Variant::posterOnly && variant != Variant::noPictures;
    // Relative paths, as the server stores them: the client resolves them on its origin.
    t["poster_url"] =
        poster ? Json(s(QStringLiteral("/images/poster/%1.jpg").arg(item.id))) : Json(nullptr);
    t["backdrop_url"] =
        backdrop ? Json(s(QStringLiteral("/images/backdrop/%1.jpg").arg(item.id))) : Json(nullptr);
    t["rank_order"] = rank;
    t["fetched_at"] = "2026-12-01 06:00:00";
    return t;
}

// Returns up to count ids of one type after leaving out the first skip of them, best rated first.
// Count 5 with skip 20 gives places 21 to 25; with 22 titles it gives two, and with 20 or fewer
// none.
QList<qint64> idsOfType(const DemoCatalog& catalog, const QString& type, int count, int skip = 0) {
    QList<const DemoItem*> pool;
    for (const DemoItem& item : catalog.items()) {
        if (item.type == type) {
            pool.append(&item);
        }
    }
    std::stable_sort(pool.begin(), pool.end(), [](const DemoItem* a, const DemoItem* b) {
        // Ties go to the lower id: ratings 8.1 (id 5), 9.0 (id 7) and 8.1 (id 2) come out as 7, 2,
        // 5.
        return a->rating != b->rating ? a->rating > b->rating : a->id < b->id;
    });
    QList<qint64> ids;
    for (qsizetype i = skip; i < pool.size() && ids.size() < count; ++i) {
        ids.append(pool[i]->id);
    }
    return ids;
}

// CORVANE_DEVGATEWAY_POPULAR_MOVIES sets the size of the first shelf (load tests).
int theatreCount() {
    bool ok = false;
    const int n = QProcessEnvironment::systemEnvironment()
                      .value(QStringLiteral("CORVANE_DEVGATEWAY_POPULAR_MOVIES"))
                      .toInt(&ok);
    // An unset variable, text that is no number and a negative number all give 14. Zero is
    // accepted and empties the shelf; 5000 is cut to 1000.
    return ok && n >= 0 ? std::min(n, 1000) : 14;
}

Json popularJson(const DemoCatalog& catalog) {
    // "rent" starts at place 21 of the same movie ranking "theaters" uses, so the default of 14
    // keeps them apart and a count above 20 makes them overlap.
    const QList<Shelf> shelves{
        {"theaters", "Em cartaz", "Filmes populares no TMDb que voce ja tem", "theaters",
         idsOfType(catalog, QStringLiteral("movie"), theatreCount())},
        {"tv", "Series em alta", "As series mais vistas da semana", "tv",
         idsOfType(catalog, QStringLiteral("series"), 6)},
        {"rent", "Para alugar", "Lancamentos digitais populares", "rent",
         idsOfType(catalog, QStringLiteral("movie"), 5, 20)},
        {"upcoming", "Em breve", "Nada desta lista chegou ao seu catalogo ainda", "upcoming", {}},
    };
    Json sections = Json::array();
    // Runs on across the shelves, so no entry id repeats within an answer: after a first shelf of
    // 14 entries the second starts at 9015.
    qint64 nextId = 9001;
    for (const Shelf& shelf : shelves) {
        Json items = Json::array();
        int rank = 0;
        for (qint64 itemId : shelf.itemIds) {
            const DemoItem* item = catalog.item(itemId);
            if (!item) {
                continue;
            }
            // The awkward entries sit in the first shelf, where they are seen first.
            Variant variant = Variant::plain;
            // Wrapped so that the texts are compared; two bare char pointers would compare
            // addresses.
            if (QLatin1String(shelf.key) == QLatin1String("theaters")) {
                static const Variant kVariants[] = {Variant::plain,          Variant::posterOnly,
                                                    Variant::backdropOnly,   Variant::noPictures,
                                                    Variant::noCatalogTitle, Variant::noRating};
                // rank doubles as the index: 1 is posterOnly, 5 is noRating, and 0 or 6 and up
                // stay plain. The bounds must stay within the array.
                if (rank >= 1 && rank <= 5) {
                    variant = kVariants[rank];
                }
            }
            items.push_back(entryJson(*item, shelf.key, nextId++, rank, variant));
            ++rank;
        }
        Json refresh = Json::object();
        refresh["last_checked_at"] = "2026-12-01 06:00:00";
        // An empty shelf has a check time but no success time, while its status is still "ok".
        refresh["last_success_at"] =
            shelf.itemIds.isEmpty() ? Json(nullptr) : Json("2026-12-01 06:00:00");
        // Taken before items is moved into the section below.
        refresh["matched_count"] = items.size();
        refresh["status"] = "ok";
        refresh["error_message"] = nullptr;
        Json section = Json::object();
        section["key"] = shelf.key;
        section["title"] = shelf.title;
        section["subtitle"] = shelf.subtitle;
        section["icon"] = shelf.icon;
        section["items"] = std::move(items);
        section["refresh"] = std::move(refresh);
        sections.push_back(std::move(section));
    }
    Json dados = Json::object();
    dados["sections"] = std::move(sections);
    return dados;
}

}  // namespace

void installPopularModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    gw->addOperation(kDiscovery, QStringLiteral("player_tmdb_populares"),
                     [gw](const OpRequest& request) {
                         // The principal is only tested, because the shelves do not depend on the
                         // account or profile.
                         if (!gw->authenticate(request)) {
                             return unauthorized();
                         }
                         return success(popularJson(gw->state<DemoCatalog>()));
                     });
}

}  // namespace devgw
