// Catalogue, trending and favourites operations over the demo catalogue, and the pictures
// it draws for itself under /images/.

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

#include "media/poster_painter.h"
#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"
#include "store/demo_starting_state.h"

namespace devgw {

namespace {

// Answers catalogue, trending and favourites calls from one in-memory demo catalogue, and paints
// the pictures that those answers link to. The install function at the end registers each
// operation through a wrapper that authenticates the caller first, then hands the request, the
// principal and the shared DemoCatalog to a small handler. Handlers check the body, and the larger
// ones leave the reply to the JSON builders above them. Favourites belong to a profile, so
// builders that show items also receive that profile's state. Picture requests take a separate
// route with no sign-in check, which looks up the same catalogue by the id in the path and keeps
// the painted bytes.
const QString kCatalog = QStringLiteral("catalog_service_v1");
const QString kDiscovery = QStringLiteral("tmdb_discovery_service_v1");
const QString kFavorites = QStringLiteral("favorites_service_v1");

// Drawn pictures are kept, so scrolling back over a grid costs no drawing.
struct ImageCache {
    // Keyed by the whole request path, so the jpg and png forms of one picture are separate
    // entries, as are two seasons of one series.
    QHash<QString, QByteArray> bytes;
};

// Bridges Qt text to the JSON values, which take std::string; toStdString encodes as UTF-8, so
// accented titles survive the trip.
std::string s(const QString& text) {
    return text.toStdString();
}

// The comparison is exact and case-sensitive, so "Movie" or an empty type is refused. Handlers
// call this before listing, because the builders would just match no items on an unknown type and
// return an empty result.
bool validType(const QString& type) {
    return type == QLatin1String("movie") || type == QLatin1String("series") ||
           type == QLatin1String("live");
}

// Sort rules of the listing; ties fall back to the id so pages never overlap.
void sortItems(QList<const DemoItem*>& items, const QString& sort) {
    // The comparators below capture this by reference, which holds because the sort runs before
    // the function returns. Ids must be distinct for the fallback to give one fixed order.
    auto byId = [](const DemoItem* a, const DemoItem* b) { return a->id < b->id; };
    // One holder for whichever rule is chosen, since each lambda has its own type. Every branch
    // must assign it: calling an empty std::function throws.
    std::function<bool(const DemoItem*, const DemoItem*)> less;
    if (sort == QLatin1String("title_asc")) {
        less = [&](const DemoItem* a, const DemoItem* b) {
            // Titles that differ only in case compare as equal here and are then ordered by id. In
            // the descending rule below only the title test is reversed, so such ties still run
            // from low id to high.
            const int c = a->title.compare(b->title, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : byId(a, b);
        };
    } else if (sort == QLatin1String("title_desc")) {
        less = [&](const DemoItem* a, const DemoItem* b) {
            const int c = a->title.compare(b->title, Qt::CaseInsensitive);
            return c != 0 ? c > 0 : byId(a, b);
        };
    } else if (sort == QLatin1String("year_desc")) {
        less = [&](const DemoItem* a, const DemoItem* b) {
            return a->year != b->year ? a->year > b->year : byId(a, b);
        };
    } else if (sort == QLatin1String("year_asc")) {
        less = [&](const DemoItem* a, const DemoItem* b) {
            return a->year != b->year ? a->year < b->year : byId(a, b);
        };
    } else if (sort == QLatin1String("recent_desc")) {
        less = [&](const DemoItem* a, const DemoItem* b) {
            return a->firstSeenAt != b->firstSeenAt ? a->firstSeenAt > b->firstSeenAt : byId(a, b);
        };
    } else {  // rating_desc, and any key the demo does not know
        less = [&](const DemoItem* a, const DemoItem* b) {
            return a->rating != b->rating ? a->rating > b->rating : byId(a, b);
        };
    }
    std::sort(items.begin(), items.end(), less);
}

// Filters the whole catalogue, sorts what is left and only then cuts out the page, so the total
// counts every match and not just the items returned.
Json listing(DemoCatalog& catalog, const DemoProfileState& state, const Json& body) {
    const QString type = demo::text(body, "type");
    // A missing limit becomes 48, 0 or a negative one becomes 1, and 500 becomes 200, so a page
    // has room for at least one item and at most 200.
    const qint64 limit = std::clamp<qint64>(demo::optInt(body, "limit").value_or(48), 1, 200);
    const qint64 offset = std::max<qint64>(0, demo::optInt(body, "offset").value_or(0));
    const QString sort = demo::text(body, "sort");
    const QString query = demo::text(body, "q").trimmed();
    const QString category = demo::text(body, "category").trimmed();
    const bool favoritesOnly = demo::flag(body, "favorites_only");
    const bool noveltiesOnly = demo::flag(body, "novelties_only");

    // Holds pointers to the catalogue's own items to avoid copying them, so items() must hand out
    // lasting storage and the list must not change until the page is built.
    QList<const DemoItem*> matches;
    for (const DemoItem& item : catalog.items()) {
        if (item.type != type) {
            continue;
        }
        // An empty category or query means no filter. Category must equal the whole name, while
        // the query may match any part of the title; both ignore case.
        if (!category.isEmpty() && item.category.compare(category, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (!query.isEmpty() && !item.title.contains(query, Qt::CaseInsensitive)) {
            continue;
        }
        if (favoritesOnly && !state.favorites.contains(item.id)) {
            continue;
        }
        if (noveltiesOnly && !catalog.isNovelty(item)) {
            continue;
        }
        matches.append(&item);
    }
    sortItems(matches, sort);
    Json items = Json::array();
    // With 60 matches, offset 48 and limit 48 this returns indexes 48 to 59, twelve items, with a
    // total of 60. An offset past the end gives an empty page. The size test comes first, so the
    // sum is worked out only when the offset is below the match count and a huge offset cannot
    // overflow it.
    for (qint64 i = offset; i < matches.size() && i < offset + limit; ++i) {
        items.push_back(catalog.itemJson(*matches[i], state));
    }
    Json dados = Json::object();
    dados["items"] = std::move(items);
    dados["total"] = matches.size();
    return dados;
}

// Counts items per category in one pass, then walks the names in the order the catalogue gives for
// this account. The counts come from a hash with no useful order, so the output order rests
// entirely on categories().
Json categoriesJson(const DemoCatalog& catalog, qint64 accountId, const QString& type) {
    QHash<QString, int> totals;
    for (const DemoItem& item : catalog.items()) {
        if (item.type == type) {
            ++totals[item.category];
        }
    }
    Json list = Json::array();
    for (const QString& name : catalog.categories(accountId, type)) {
        Json c = Json::object();
        c["name"] = s(name);
        // value() yields 0 for a name that no item of this type carries, so such a category stays
        // in the list with a zero total.
        c["total"] = totals.value(name);
        list.push_back(c);
    }
    Json dados = Json::object();
    dados["type"] = s(type);
    dados["categories"] = std::move(list);
    return dados;
}

// While enriching is true the gateway is still completing the title: no pictures, no
// people, no backdrop on the item, and it asks to be asked again.
Json detailJson(DemoCatalog& catalog, const DemoItem& item, const DemoProfileState& state,
                const QString& origin, bool enriching) {
    Json dados = Json::object();
    dados["item"] = catalog.itemJson(item, state);
    if (enriching) {
        // Overrides only this reply's copy of the item; the catalogue entry keeps its backdrop for
        // the next call.
        dados["item"]["backdrop_url"] = nullptr;
    }

    Json detail = Json::object();
    detail["title"] = s(item.title);
    detail["original_title"] = s(item.originalTitle);
    detail["overview"] = s(item.overview);
    // Both arms are wrapped in Json so that the conditional has one type. A year of 0 means
    // unknown and gives null; 1999 gives "1999-05-12", as the demo stores only the year and fixes
    // the day.
    detail["release_date"] =
        item.year > 0 ? Json(s(QStringLiteral("%1-05-12").arg(item.year))) : Json(nullptr);
    detail["release_year"] = item.year > 0 ? Json(item.year) : Json(nullptr);
    detail["runtime"] = item.runtime > 0 ? Json(item.runtime) : Json(nullptr);
    detail["genres"] = item.genres.isEmpty() ? Json(nullptr) : Json(s(item.genres));
    QString director;
    QStringList cast;
    // While enriching, the loop runs over an empty list, so director and cast come out null. The
    // conditional yields a temporary list, which the range-for keeps alive for the whole loop.
    for (const DemoCredit& credit : enriching ? QList<DemoCredit>() : item.credits) {
        // The first director or creator in the credits wins. A later one fails the isEmpty test,
        // is not cast either, and so is left out of the summary line, though it still appears
        // among the contributors.
        if ((credit.role == QLatin1String("director") || credit.role == QLatin1String("creator")) &&
            director.isEmpty()) {
            director = catalog.people().value(credit.person);
        } else if (credit.role == QLatin1String("cast")) {
            cast.append(catalog.people().value(credit.person));
        }
    }
    detail["director"] = director.isEmpty() ? Json(nullptr) : Json(s(director));
    detail["cast_names"] =
        cast.isEmpty() ? Json(nullptr) : Json(s(cast.join(QStringLiteral(", "))));
    detail["production"] = "Estudios Corvane Demo";
    detail["certification"] =
        item.certification.isEmpty() ? Json(nullptr) : Json(s(item.certification));
    // Live channels report a null detail; the object filled in above is simply dropped for them.
    dados["detail"] = item.type == QLatin1String("live") ? Json(nullptr) : detail;

    Json assets = Json::array();
    // Ids are built from the item id so they do not clash between titles: item 42 gets 421 for its
    // poster and 422 for its backdrop. The paths are relative and are answered by imageRoute.
    auto addAsset = [&](qint64 id, const char* type, const QString& path) {
        Json a = Json::object();
        a["id"] = id;
        a["asset_type"] = type;
        a["asset_source"] = "tmdb";
        a["remote_url"] = nullptr;
        a["cache_url"] = s(path);
        a["status"] = "ready";
        assets.push_back(a);
    };
    // A poster still pending is left out instead of being listed with another status, since each
    // asset added here is marked ready.
    if (!catalog.posterPending(item.id) && !enriching) {
        addAsset(item.id * 10 + 1, "poster", QStringLiteral("/images/poster/%1.jpg").arg(item.id));
    }
    if (item.type != QLatin1String("live") && !enriching) {
        addAsset(item.id * 10 + 2, "backdrop",
                 QStringLiteral("/images/backdrop/%1.jpg").arg(item.id));
    }
    dados["assets"] = std::move(assets);

    Json contributors = Json::array();
    for (const DemoCredit& credit : enriching ? QList<DemoCredit>() : item.credits) {
        Json c = Json::object();
        c["entity_type"] = "person";
        // Some credits deliberately carry no TMDB id, so clients must accept null here; the others
        // get a fixed base plus the person number. The picture address below uses the bare person
        // number.
        c["entity_tmdb_id"] = credit.withoutTmdbId
                                  ? Json(nullptr)
                                  : Json(DemoCatalog::kPersonTmdbIdBase + credit.person);
        c["name"] = s(catalog.people().value(credit.person));
        c["role"] = s(credit.role);
        c["job"] = credit.job.isEmpty() ? Json(nullptr) : Json(s(credit.job));
        c["character_name"] =
            credit.character.isEmpty() ? Json(nullptr) : Json(s(credit.character));
        // Profile pictures come as full URLs, the way the picture service sends them.
        c["profile_url"] = s(origin + QStringLiteral("/images/person/%1.jpg").arg(credit.person));
        contributors.push_back(c);
    }
    dados["contributors"] = std::move(contributors);

    Json sources = Json::array();
    // Ids that resolve to no source are skipped, so the array can be shorter than the item's id
    // list. The episode loop further down does the same.
    for (qint64 id : item.sourceIds) {
        if (const DemoSource* src = catalog.source(id)) {
            sources.push_back(catalog.sourceJson(*src, state, origin));
        }
    }
    dados["sources"] = std::move(sources);

    Json seasons = Json::array();
    for (const DemoSeason& season : item.seasons) {
        Json sj = Json::object();
        sj["season_number"] = season.number;
        sj["name"] = season.unnamed ? Json(nullptr)
                                    : Json(s(QStringLiteral("Temporada %1").arg(season.number)));
        sj["overview"] = s(season.overview);
        sj["air_date"] = s(season.airDate);
        sj["episode_count"] = season.episodeIds.size();
        // The path carries both item and season number: season 2 of item 12 is
        // "/images/season/12-2.jpg", which imageRoute takes apart again.
        sj["poster_url"] =
            s(QStringLiteral("/images/season/%1-%2.jpg").arg(item.id).arg(season.number));
        sj["poster_source"] = "tmdb";
        Json episodes = Json::array();
        for (qint64 id : season.episodeIds) {
            if (const DemoSource* src = catalog.source(id)) {
                episodes.push_back(catalog.sourceJson(*src, state, origin));
            }
        }
        sj["episodes"] = std::move(episodes);
        seasons.push_back(sj);
    }
    dados["seasons"] = std::move(seasons);

    // Tells the client whether to ask again. All these values follow the same flag that emptied
    // the pictures and people above, so one reply cannot claim to be finished while lacking them.
    Json onDemand = Json::object();
    Json queued = Json::object();
    queued["images"] = enriching ? 2 : 0;
    queued["metadata"] = enriching ? 1 : 0;
    onDemand["queued"] = queued;
    onDemand["needed"] = enriching;
    onDemand["started"] = enriching;
    onDemand["retry_seconds"] = enriching ? DemoCatalog::kEnrichmentRetrySeconds : 8;
    dados["on_demand"] = onDemand;
    return dados;
}

// Ranks the other titles of the same type by closeness to this one and returns the first ones up
// to the limit. The caller has already clamped that limit.
Json similarJson(const DemoCatalog& catalog, const DemoItem& item, const DemoProfileState& state,
                 qint64 limit) {
    QList<const DemoItem*> pool;
    for (const DemoItem& other : catalog.items()) {
        // One title has nothing similar, so its page shows the row's placeholders.
        if (item.id == DemoCatalog::kNoPeopleMovieId) {
            break;
        }
        if (other.id != item.id && other.type == item.type) {
            pool.append(&other);
        }
    }
    // Same category beats everything else, then the smaller rating gap, then the lower id. For an
    // item rated 7.0, a 5.0 in its category comes before a 7.0 outside it; within one category 7.5
    // comes before 6.0, as 0.5 is less than 1.0.
    std::sort(pool.begin(), pool.end(), [&](const DemoItem* a, const DemoItem* b) {
        const bool ca = a->category == item.category;
        const bool cb = b->category == item.category;
        if (ca != cb) {
            return ca;
        }
        const double da = std::abs(a->rating - item.rating);
        const double db = std::abs(b->rating - item.rating);
        return da != db ? da < db : a->id < b->id;
    });
    Json items = Json::array();
    for (qsizetype i = 0; i < pool.size() && i < limit; ++i) {
        items.push_back(catalog.itemJson(*pool[i], state));
    }
    Json dados = Json::object();
    dados["items"] = std::move(items);
    return dados;
}

// Works out the current position, then asks the catalogue for the episode after it. Having no next
// episode is a normal answer with has_next false, not a failure.
Json nextEpisodeJson(const DemoCatalog& catalog, const DemoItem& item, const Json& body,
                     const DemoProfileState& state, const QString& origin) {
    const qint64 sourceId = demo::requiredInt(body, "source_id");
    const DemoSource* current = catalog.source(sourceId);
    std::optional<qint64> season = demo::optInt(body, "season_number");
    std::optional<qint64> episode = demo::optInt(body, "episode_number");
    // Season and episode sent in the body take precedence; the source only fills in what is
    // absent. It must belong to the requested item, or another title's numbering would be used.
    if (current && current->itemId == item.id) {
        if (!season && current->season) {
            season = *current->season;
        }
        if (!episode && current->episode) {
            episode = *current->episode;
        }
    }
    const QString group = demo::text(body, "source_group_title").trimmed();
    Json dados = Json::object();
    // Movies, live channels and an unknown position stop here. This test also protects the two
    // dereferences in the call below.
    if (item.type != QLatin1String("series") || !season || !episode) {
        dados["has_next"] = false;
        return dados;
    }
    // A group named in the body is passed on; without one, the current source's group is used, so
    // playback carries on from the same group where it can.
    const DemoSource* next = catalog.episodeAfter(
        item, *season, *episode, group.isEmpty() && current ? current->groupTitle : group);
    if (!next) {
        dados["has_next"] = false;
        return dados;
    }
    dados["has_next"] = true;
    dados["item"] = catalog.itemJson(item, state);
    dados["source"] = catalog.sourceJson(*next, state, origin);
    dados["label"] = s(QStringLiteral("T%1 E%2").arg(*next->season).arg(*next->episode));
    dados["title"] = s(next->episodeTitle);
    // Compared with the group the client asked for, not the one borrowed from the current source,
    // so it is true whenever the request named no group.
    dados["source_group_matched"] = group.isEmpty() || group == next->groupTitle;
    return dados;
}

// Takes the ten best-rated movies and series, with ties by id, and shapes them as trending rows
// whose pictures point back to this gateway.
Json trendingJson(const DemoCatalog& catalog) {
    QList<const DemoItem*> pool;
    for (const DemoItem& item : catalog.items()) {
        // The id bound keeps the pool to the first kMovies + kSeries ids, so titles numbered above
        // that do not enter the ranking, however high their rating.
        if (item.type != QLatin1String("live") &&
            item.id <= DemoCatalog::kMovies + DemoCatalog::kSeries) {
            pool.append(&item);
        }
    }
    std::sort(pool.begin(), pool.end(), [](const DemoItem* a, const DemoItem* b) {
        return a->rating != b->rating ? a->rating > b->rating : a->id < b->id;
    });
    Json items = Json::array();
    for (qsizetype i = 0; i < pool.size() && i < 10; ++i) {
        const DemoItem& item = *pool[i];
        Json t = Json::object();
        t["id"] = 300 + i;
        // The ten rows split into two periods but share one running rank: index 4 is id 304,
        // "day", rank 5, and index 5 is id 305, "week", rank 6.
        t["period"] = i < 5 ? "day" : "week";
        t["item_id"] = item.id;
        t["content_type"] = s(item.type);
        t["title"] = s(item.originalTitle);
        t["catalog_title"] = s(item.title);
        t["overview"] = s(item.overview);
        t["tmdb_id"] = item.tmdbId;
        t["tmdb_media_type"] = item.type == QLatin1String("series") ? "tv" : "movie";
        t["rating"] = item.rating;
        t["release_year"] = item.year;
        t["poster_url"] = s(QStringLiteral("/images/poster/%1.jpg").arg(item.id));
        t["backdrop_url"] = s(QStringLiteral("/images/backdrop/%1.jpg").arg(item.id));
        t["rank_order"] = i + 1;
        t["fetched_at"] = "2026-11-30 06:00:00";
        items.push_back(t);
    }
    // Must run after the loop, when the rows exist, and before the array is moved into the reply.
    addTrendingVariety(items);
    Json dados = Json::object();
    dados["items"] = std::move(items);
    return dados;
}

// Checks the path, serves kept bytes if there are some, and otherwise describes a picture by kind
// and has it painted. A 404 returns before anything is stored, so unknown ids take no room in the
// cache.
HttpResponse imageRoute(DevGateway& gateway, const HttpRequest& request) {
    // /images/<kind>/<id>[-<n>].<jpg|png>
    static const QRegularExpression pattern(
        QStringLiteral("^/images/(poster|backdrop|season|thumb|logo|person)/"
                       "(\\d{1,9})(?:-(\\d{1,3}))?\\.(jpg|png)$"));
    const auto match = pattern.match(request.path);
    if (!match.hasMatch()) {
        return HttpResponse::text(404, "not found");
    }
    ImageCache& cache = gateway.state<ImageCache>();
    QByteArray bytes = cache.bytes.value(request.path);
    // Empty bytes stand for a miss, so a picture that came out empty would be painted again on the
    // next request.
    if (bytes.isEmpty()) {
        DemoCatalog& catalog = gateway.state<DemoCatalog>();
        const QString kind = match.captured(1);
        const qint64 id = match.captured(2).toLongLong();
        PosterRequest picture;
        picture.png = match.captured(4) == QLatin1String("png");
        if (kind == QLatin1String("person")) {
            picture.size = QSize(185, 278);
            picture.title = catalog.people().value(static_cast<int>(id));
            // Spreads colours over people in a repeatable way: person 10 gives 370 % 360 = 10,
            // person 11 gives 407 % 360 = 47. The product is taken in 64 bits before the cast.
            picture.hue = static_cast<int>(id * 37 % 360);
        } else if (kind == QLatin1String("thumb")) {
            // A thumb id names a source, not an item. The owning item only lends its hue, and each
            // episode shifts it by 13, so neighbouring episodes differ in colour.
            const DemoSource* src = catalog.source(id);
            if (!src) {
                return HttpResponse::text(404, "not found");
            }
            const DemoItem* item = catalog.item(src->itemId);
            picture.size = QSize(400, 225);
            picture.title = src->episodeTitle;
            picture.subtitle = QStringLiteral("T%1 E%2")
                                   .arg(src->season.value_or(0))
                                   .arg(src->episode.value_or(0));
            picture.hue = (item ? item->hue : 0) + static_cast<int>(src->episode.value_or(0) * 13);
        } else {
            const DemoItem* item = catalog.item(id);
            if (!item) {
                return HttpResponse::text(404, "not found");
            }
            picture.title = item->title;
            picture.hue = item->hue;
            picture.subtitle = item->year > 0 ? QString::number(item->year) : item->category;
            if (kind == QLatin1String("backdrop")) {
                picture.size = QSize(1280, 720);
            } else if (kind == QLatin1String("logo")) {
                picture.size = QSize(256, 256);
            } else {
                picture.size = QSize(342, 513);
                // Seasons share the poster size and the item's title; the number after the dash
                // sets the subtitle and moves the hue by 40 per season, so season 2 adds 80.
                if (kind == QLatin1String("season")) {
                    picture.subtitle = QStringLiteral("Temporada %1").arg(match.captured(3));
                    picture.hue += match.captured(3).toInt() * 40;
                }
            }
        }
        bytes = paintPoster(picture);
        // Tested before the insert, so the cache holds at most 2001 pictures and is then dropped
        // whole. The bytes just painted are in a local variable and are not affected.
        if (cache.bytes.size() > 2000) {
            cache.bytes.clear();
        }
        cache.bytes.insert(request.path, bytes);
    }
    HttpResponse response = HttpResponse::text(
        200, bytes, match.captured(4) == QLatin1String("png") ? "image/png" : "image/jpeg");
    // A HEAD request goes through the same lookup and painting as a GET; the flag only marks that
    // the body is not to be sent.
    response.headOnly = request.method == "HEAD";
    response.addHeader("cache-control", "max-age=86400");
    return response;
}

}  // namespace

void installCatalogModule(DevGateway& gateway) {
    // The handlers outlive this call, so they capture this pointer by value; the gateway must
    // exist for as long as they can run.
    DevGateway* gw = &gateway;
    // Every catalogue operation needs a signed-in caller and works on that profile.
    auto op =
        [gw](
            const QString& service, const char* endpoint,
            std::function<HttpResponse(const OpRequest&, const Principal&, DemoCatalog&)> handler) {
            gw->addOperation(service, QString::fromLatin1(endpoint),
                             [gw, handler](const OpRequest& request) {
                                 const auto principal = gw->authenticate(request);
                                 if (!principal) {
                                     return unauthorized();
                                 }
                                 return handler(request, *principal, gw->state<DemoCatalog>());
                             });
        };

    op(kCatalog, "player_catalog_listar",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           if (!validType(demo::text(r.body, "type"))) {
               return failure(QStringLiteral("Tipo de catalogo invalido."), 400);
           }
           return success(listing(c, c.profile(p.accountId, p.profileId), r.body));
       });

    op(kCatalog, "player_catalog_categorias",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const QString type = demo::text(r.body, "type");
           if (!validType(type)) {
               return failure(QStringLiteral("Tipo de catalogo invalido."), 400);
           }
           return success(categoriesJson(c, p.accountId, type));
       });

    op(kCatalog, "player_catalog_categorias_reordenar",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const QString type = demo::text(r.body, "type");
           if (!validType(type)) {
               return failure(QStringLiteral("Tipo de catalogo invalido."), 400);
           }
           const auto it = r.body.find("categories");
           if (it == r.body.end() || !it->is_array()) {
               return failure(QStringLiteral("Lista de categorias invalida."), 400);
           }
           QStringList order;
           // The whole list is checked before anything is stored, so one entry that is not a
           // string leaves the saved order as it was.
           for (const Json& name : *it) {
               if (!name.is_string()) {
                   return failure(QStringLiteral("Lista de categorias invalida."), 400);
               }
               order.append(QString::fromStdString(name.get<std::string>()));
           }
           // The order is kept per account and type, not per profile. The reply is built
           // afterwards from the catalogue, so the client sees the order now in force.
           c.setCategoryOrder(p.accountId, type, order);
           return success(categoriesJson(c, p.accountId, type));
       });

    op(kCatalog, "player_catalog_resumo", [](const OpRequest&, const Principal&, DemoCatalog& c) {
        qint64 movie = 0, series = 0, live = 0;
        for (const DemoItem& item : c.items()) {
            if (item.type == QLatin1String("movie")) {
                ++movie;
            } else if (item.type == QLatin1String("series")) {
                ++series;
            } else {
                ++live;
            }
        }
        Json summary = Json::object();
        summary["movie"] = movie;
        summary["series"] = series;
        summary["live"] = live;
        Json dados = Json::object();
        dados["summary"] = summary;
        return success(dados);
    });

    op(kCatalog, "player_catalog_posters_status",
       [gw](const OpRequest& r, const Principal&, DemoCatalog& c) {
           const auto it = r.body.find("item_ids");
           if (it == r.body.end() || !it->is_array()) {
               return failure(QStringLiteral("item_ids invalido."), 400);
           }
           Json posters = Json::array();
           for (const Json& id : *it) {
               if (!id.is_number_integer()) {
                   return failure(QStringLiteral("item_ids invalido."), 400);
               }
               const qint64 itemId = id.get<qint64>();
               // Unknown ids are skipped without an error, so the reply can hold fewer entries
               // than were asked for; clients should match on item_id and not on position.
               if (!c.item(itemId)) {
                   continue;
               }
               // Asking is what "finds" a pending poster in the demo.
               c.markPosterFound(itemId);
               Json entry = Json::object();
               entry["item_id"] = itemId;
               // Full addresses, as a real gateway's picture service sends them.
               entry["poster_url"] =
                   s(gw->publicOrigin() + QStringLiteral("/images/poster/%1.jpg").arg(itemId));
               posters.push_back(entry);
           }
           Json dados = Json::object();
           dados["posters"] = std::move(posters);
           return success(dados);
       });

    op(kCatalog, "player_catalog_semelhantes",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const DemoItem* item = c.item(demo::requiredInt(r.body, "item_id"));
           if (!item) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           const qint64 limit =
               std::clamp<qint64>(demo::optInt(r.body, "limit").value_or(18), 1, 60);
           return success(similarJson(c, *item, c.profile(p.accountId, p.profileId), limit));
       });

    op(kCatalog, "player_catalog_detalhe",
       [gw](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const DemoItem* item = c.item(demo::requiredInt(r.body, "item_id"));
           if (!item) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           // Called once, and its answer is passed on, so every part of the reply agrees on
           // whether the title is still being completed.
           const bool enriching = c.takeDetailFetch(*item);
           return success(detailJson(c, *item, c.profile(p.accountId, p.profileId),
                                     gw->publicOrigin(), enriching));
       });

    op(kCatalog, "player_catalog_proximo_episodio",
       [gw](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const DemoItem* item = c.item(demo::requiredInt(r.body, "item_id"));
           if (!item) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           return success(nextEpisodeJson(c, *item, r.body, c.profile(p.accountId, p.profileId),
                                          gw->publicOrigin()));
       });

    op(kDiscovery, "player_tmdb_trending",
       [](const OpRequest&, const Principal&, DemoCatalog& c) { return success(trendingJson(c)); });

    op(kFavorites, "player_favorito_alternar",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const qint64 itemId = demo::requiredInt(r.body, "item_id");
           if (!c.item(itemId)) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           // Taken by reference so the change lands in the stored profile and shows in later
           // listings.
           DemoProfileState& state = c.profile(p.accountId, p.profileId);
           // Read before the change: it is both the decision and the new state sent back. Sending
           // the same request twice therefore returns to where it began.
           const bool now = !state.favorites.contains(itemId);
           if (now) {
               state.favorites.insert(itemId);
           } else {
               state.favorites.remove(itemId);
           }
           Json dados = Json::object();
           dados["item_id"] = itemId;
           dados["is_favorite"] = now;
           return success(dados);
       });

    op(kFavorites, "player_favoritos_listar",
       [](const OpRequest&, const Principal& p, DemoCatalog& c) {
           const DemoProfileState& state = c.profile(p.accountId, p.profileId);
           Json movies = Json::array(), series = Json::array(), tv = Json::array();
           // Walks the catalogue instead of the favourites, so each group comes out in catalogue
           // order and a favourite id without an item is left out.
           for (const DemoItem& item : c.items()) {
               if (!state.favorites.contains(item.id)) {
                   continue;
               }
               // A reference, so the push lands in the chosen array; whatever is neither movie nor
               // series goes to tv.
               Json& target = item.type == QLatin1String("movie")    ? movies
                              : item.type == QLatin1String("series") ? series
                                                                     : tv;
               target.push_back(c.itemJson(item, state));
           }
           Json dados = Json::object();
           dados["movies"] = std::move(movies);
           dados["series"] = std::move(series);
           dados["tv"] = std::move(tv);
           return success(dados);
       });

    // Registered directly on the gateway and not through op, so pictures load without the sign-in
    // check that the operations make.
    gateway.addGetRoute(QStringLiteral("/images/"),
                        [gw](const HttpRequest& request) { return imageRoute(*gw, request); });
}

}  // namespace devgw
