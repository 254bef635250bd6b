// CatalogController against the development gateway: what each listing asks for, paging,
// the page cache, patches, the category order, the search debounce and the poster refresh.

#include <QImage>
#include <QTest>
#include <algorithm>
#include <memory>

#include "catalogctl_util.h"
#include "controller/catalog_controller.h"
#include "fake_gateway.h"
#include "service/desktop/local_image_cache_service.h"
#include "service/gateway/favorite_service.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// These names serve as keys in two ways: to count or read the requests logged for an endpoint, and
// to replace the gateway's answer for it with an override.
const QString kList = QStringLiteral("player_catalog_listar");
const QString kPosters = QStringLiteral("player_catalog_posters_status");
const QString kReorder = QStringLiteral("player_catalog_categorias_reordenar");
const QString kCategories = QStringLiteral("player_catalog_categorias");
const QString kSummary = QStringLiteral("player_catalog_resumo");

// Quiet by default: no poster refresh fires within a test unless it asks for one.
CatalogTimings quietTimings() {
    CatalogTimings t;
    // Short but real: tests that search wait this long for the request to go out.
    t.searchDebounce = 80ms;
    t.posterFirstDelay = 1h;
    t.posterInterval = 1h;
    return t;
}

CatalogTimings posterTimings() {
    // Starts from the quiet set, so the 80 ms search debounce stays and just the poster delays
    // shrink. Thirteen asks then take about 60 + 12 × 15 = 240 ms.
    CatalogTimings t = quietTimings();
    t.posterFirstDelay = 60ms;
    t.posterInterval = 15ms;
    return t;
}

}  // namespace

// Each test drives a CatalogController against its own FakeGateway and judges it from three sides:
// the requests the gateway logged, the controller's public state, and the entries of its page
// cache. Overrides set on the gateway beforehand make an answer fail, arrive late or be held back.
// Tasks run through settle are finished before the next line, while those begun with start overlap
// with what follows. The load helper gives most tests their starting point, the first page of
// movies.
class TestCatalogController : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, because several tests compare absolute request counts and rely on
    // the log starting empty.
    std::unique_ptr<FakeGateway> m_gateway;
    QString m_token;

    // Overrides meant for the first load must be set before calling this, since the listing,
    // counts and categories are all requested here. A result of "done" does not prove that rows
    // arrived: a failed listing also settles as "done" and leaves its message in errorText().
    std::unique_ptr<CatalogController> loaded(CatalogTimings timings = quietTimings()) {
        auto c = std::make_unique<CatalogController>(timings);
        // QCOMPARE contains a bare return, which a function returning a pointer can't compile, so
        // it sits in a lambda returning void. On a mismatch the test is marked failed, but only
        // the lambda returns and the caller still gets its controller.
        [&] { QCOMPARE(settle(c->loadInitial(m_token)), QStringLiteral("done")); }();
        return c;
    }
    devgw::Json lastListing() const {
        const auto list = m_gateway->requests(kList);
        // last() needs a non-empty list, so a null Json stands for "nothing asked yet".
        return list.isEmpty() ? devgw::Json() : list.last().json;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven ones, before each row, so
    // rows don't share a log or overrides.
    void init() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_token = m_gateway->demoToken();
    }
    // Runs after the test function has returned, so controllers held in its local variables are
    // destroyed before the gateway.
    void cleanup() { m_gateway.reset(); }

    // The demo holds 60 movies and a page is 48, so the listing takes exactly two requests: 48
    // rows, then 12.
    void firstPageAndPaging() {
        auto c = loaded();
        QCOMPARE(m_gateway->count(kList), 1);
        const devgw::Json body = lastListing();
        // Comparing the dumped text pins the key order as well as the values, and proves that
        // unset filters such as the category or search text are left out rather than sent as null.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"endpoint":"player_catalog_listar","type":"movie",)"
                                R"("limit":48,"offset":0,"sort":"rating_desc"})"));
        QCOMPARE(c->items().size(), 48);
        QCOMPARE(c->itemModel()->rowCount(), 48);
        // The offset is the number of rows received so far, which is where the next page starts.
        QCOMPARE(c->offset(), 48);
        QVERIFY(c->hasMore());
        QVERIFY(!c->loading());
        QVERIFY(!c->loadingCategories());
        QVERIFY(!c->hasError());
        QCOMPARE(c->summary().movie, 60);
        QCOMPARE(c->summary().live, 30);
        QVERIFY(!c->categories().isEmpty());

        // The next page is appended as new rows, not by resetting the model.
        QSignalSpy inserted(c->itemModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(c->itemModel(), &QAbstractItemModel::modelReset);
        // Copied out before paging, to show below that the first 48 rows keep their ids and order.
        const QList<qint64> firstIds = itemIds(c->items());
        QCOMPARE(settle(c->loadMore(m_token)), QStringLiteral("done"));
        QCOMPARE(lastListing()["offset"].get<int>(), 48);
        QCOMPARE(c->items().size(), 60);
        QCOMPARE(itemIds(c->items()).mid(0, 48), firstIds);
        // 48 + 12 rows received, not two pages of 48, which would give 96.
        QCOMPARE(c->offset(), 60);
        QVERIFY(!c->hasMore());
        // The 12 new rows are announced as one batch, so a view updates once and keeps its place.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);

        // A short page ends the listing: no further request.
        QCOMPARE(settle(c->loadMore(m_token)), QStringLiteral("done"));
        QCOMPARE(m_gateway->count(kList), 2);
    }

    // Each row names a selector and the complete body it must send when used on the first movie
    // page. Filters are added after "sort", while a new sort or type replaces the value in its
    // usual place.
    void listingPayload_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("category")
            << "category"
            << R"({"endpoint":"player_catalog_listar","type":"movie","limit":48,"offset":0,"sort":"rating_desc","category":"Drama"})";
        QTest::newRow("favorites")
            << "favorites"
            << R"({"endpoint":"player_catalog_listar","type":"movie","limit":48,"offset":0,"sort":"rating_desc","favorites_only":true})";
        QTest::newRow("novelties")
            << "novelties"
            << R"({"endpoint":"player_catalog_listar","type":"movie","limit":48,"offset":0,"sort":"rating_desc","novelties_only":true})";
        QTest::newRow("sort")
            << "sort"
            << R"({"endpoint":"player_catalog_listar","type":"movie","limit":48,"offset":0,"sort":"year_desc"})";
        QTest::newRow("search")
            << "search"
            << R"({"endpoint":"player_catalog_listar","type":"movie","limit":48,"offset":0,"sort":"rating_desc","q":"Farol"})";
        QTest::newRow("type")
            << "type"
            << R"({"endpoint":"player_catalog_listar","type":"series","limit":48,"offset":0,"sort":"rating_desc"})";
    }
    void listingPayload() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        auto c = loaded();
        // Drops the requests of the initial load, so the counts below belong to the selector
        // alone.
        m_gateway->clearLog();
        if (action == "category") {
            QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        } else if (action == "favorites") {
            QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        } else if (action == "novelties") {
            QCOMPARE(settle(c->selectNovelties(m_token)), "done");
        } else if (action == "sort") {
            QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("year_desc"))), "done");
        } else if (action == "search") {
            // The blanks around the text must be trimmed: the expected body has "Farol".
            c->search(m_token, QStringLiteral("  Farol "));
            // search() returns no task to wait for. Seeing the request is not enough either, as
            // its answer may still be on the way, so the wait also covers loading().
            QVERIFY(waitUntil([&] { return m_gateway->count(kList) == 1 && !c->loading(); }));
        } else if (action == "type") {
            QCOMPARE(settle(c->selectType(m_token, QStringLiteral("series"))), "done");
            // Categories belong to a type, so switching type fetches them again along with the
            // listing.
            QCOMPARE(m_gateway->count(kCategories), 1);
        }
        QCOMPARE(m_gateway->count(kList), 1);
        QCOMPARE(QString::fromStdString(lastListing().dump()), expected);
    }

    // The three flags are exclusive: each selector clears the others.
    void exclusiveFilters() {
        auto c = loaded();
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QVERIFY(c->favoritesOnly());
        // The category is an optional, and choosing favourites must empty it, not set it to an
        // empty name.
        QVERIFY(!c->category());
        QCOMPARE(settle(c->selectNovelties(m_token)), "done");
        QVERIFY(c->noveltiesOnly());
        QVERIFY(!c->favoritesOnly());
        // "All categories" while novelties-only is on goes back to the full listing.
        QCOMPARE(settle(c->selectCategory(m_token, std::nullopt)), "done");
        QVERIFY(!c->noveltiesOnly());
        QCOMPARE(c->items().size(), 48);
        // Favourites twice: two requests; the same category twice: none.
        m_gateway->clearLog();
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QCOMPARE(m_gateway->count(kList), 2);
        // Drama was listed before: from the cache, then nothing at all the second time.
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        QCOMPARE(m_gateway->count(kList), 2);
        QCOMPARE(c->category(), std::optional<QString>(QStringLiteral("Drama")));
        // The current type with items listed: nothing.
        QCOMPARE(settle(c->selectType(m_token, QStringLiteral("movie"))), "done");
        QCOMPARE(m_gateway->count(kList), 2);
    }

    // The second column picks the branch in the test. The "bad answer" row carries "type", which
    // matches none of the named branches and so lands in the final else.
    void failures_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("initial") << "initial";
        QTest::newRow("next page") << "more";
        QTest::newRow("reload") << "reload";
        QTest::newRow("bad answer") << "type";
    }
    // Listing failures don't leave the task as exceptions: settle gives "done" in each case, and
    // the failure shows in errorText() and the flags.
    void failures() {
        QFETCH(QString, when);
        const Override fail = Override::error(QStringLiteral("Catalogo indisponivel."));
        // Built directly instead of through loaded(), because the "initial" row needs its override
        // in place before the first load.
        auto c = std::make_unique<CatalogController>(quietTimings());
        if (when == "initial") {
            m_gateway->setOverride(kList, fail);
            QCOMPARE(settle(c->loadInitial(m_token)), "done");
            QCOMPARE(c->errorText(), QStringLiteral("Catalogo indisponivel."));
            QVERIFY(c->items().isEmpty());
            QVERIFY(!c->hasMore());
            QVERIFY(!c->loading());
            // The counts and categories still came.
            QCOMPARE(c->summary().movie, 60);
            QVERIFY(!c->categories().isEmpty());
            // The current type with an empty listing loads again.
            m_gateway->clearOverrides();
            QCOMPARE(settle(c->selectType(m_token, QStringLiteral("movie"))), "done");
            QCOMPARE(c->items().size(), 48);
            QVERIFY(!c->hasError());
            // The other rows need a first load that succeeded, which starts below.
            return;
        }
        QCOMPARE(settle(c->loadInitial(m_token)), "done");
        if (when == "more") {
            m_gateway->setOverride(kList, fail);
            QCOMPARE(settle(c->loadMore(m_token)), "done");
            QCOMPARE(c->errorText(), QStringLiteral("Catalogo indisponivel."));
            // A failed next page keeps the rows already shown. The offset must stay at 48 too, or
            // the retry below could not end at 60.
            QCOMPARE(c->items().size(), 48);
            QVERIFY(!c->loadingMore());
            // The next attempt clears the text first and succeeds.
            m_gateway->clearOverrides();
            QCOMPARE(settle(c->loadMore(m_token)), "done");
            QVERIFY(!c->hasError());
            QCOMPARE(c->items().size(), 60);
        } else if (when == "reload") {
            m_gateway->setOverride(kList, fail);
            QCOMPARE(settle(c->refreshCurrentListing(m_token)), "done");
            QCOMPARE(c->errorText(), QStringLiteral("Catalogo indisponivel."));
            // Unlike a failed next page, a failed reload leaves no old rows behind, so the view
            // can't show them as current.
            QVERIFY(c->items().isEmpty());
            QVERIFY(!c->hasMore());
            QVERIFY(!c->loading());
        } else {
            devgw::Json dados = devgw::Json::object();
            // The gateway reports success here, but the id is text where a number is expected, so
            // reading the item fails. This must end as an ordinary listing error, not as an
            // exception or a listing stuck in loading.
            dados["items"] = devgw::Json::array({devgw::Json::object({{"id", "sete"}})});
            m_gateway->setOverride(kList, Override::success(dados));
            QCOMPARE(settle(c->refreshCurrentListing(m_token)), "done");
            QVERIFY(c->hasError());
            // Just the presence of a text is checked, as the wording doesn't come from the gateway
            // in this case.
            QVERIFY(!c->errorText().isEmpty());
            QVERIFY(!c->loading());
        }
    }

    void cacheRestoresWithoutRequest() {
        auto c = loaded();
        // Both pages are loaded before leaving, so the cache has to hold the grown listing and not
        // just its first page.
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        const QList<qint64> ids = itemIds(c->items());
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        QCOMPARE(c->items().size(), 48);
        m_gateway->clearLog();
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("rating_desc"))), "done");
        QCOMPARE(m_gateway->count(kList), 0);
        // A restored entry brings back rows, offset and the end-of-listing mark together: 60 rows,
        // offset 60, no more pages. Restoring rows without the offset would make the next page
        // repeat or skip some.
        QCOMPARE(itemIds(c->items()), ids);
        QCOMPARE(c->offset(), 60);
        QVERIFY(!c->hasMore());
        // And forward again: the title-sorted page, still without a request.
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        QCOMPARE(m_gateway->count(kList), 0);
        QCOMPARE(c->items().size(), 48);
        QVERIFY(c->hasMore());
        // Paging the restored listing continues where it stopped.
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        // The request is built from the restored state: offset 48 with the title sort, though a
        // listing at offset 60 was shown just before.
        QCOMPARE(lastListing()["offset"].get<int>(), 48);
        QCOMPARE(lastListing()["sort"].get<std::string>(), "title_asc");
        QCOMPARE(c->items().size(), 60);
    }

    // A category name holding the separator must not meet another filter set's entry.
    void cacheKeySeparatorInText() {
        // If the key were one text joined with "|", category "X|" with no search and category "X"
        // with search "|" would both read "X||". The second would then be answered with the first
        // one's rows and no request would be made.
        auto c = loaded();
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("X|"))), "done");
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("X"))), "done");
        m_gateway->clearLog();
        c->search(m_token, QStringLiteral("|"));
        QVERIFY(waitUntil([&] { return m_gateway->count(kList) == 1 && !c->loading(); }));
        // A search keeps the chosen category and narrows it, whereas choosing a category clears
        // the search text.
        QCOMPARE(lastListing()["category"].get<std::string>(), "X");
        QCOMPARE(lastListing()["q"].get<std::string>(), "|");
        // The first listing, "X|", "X", and "X" searched for "|" are four separate entries.
        QCOMPARE(c->pageCache().size(), 4u);
    }

    void favouritePatchReachesEveryPage() {
        // A throwaway controller supplies the id, and is gone before the one under test loads.
        const qint64 id = [&] {
            auto probe = loaded();
            return probe->items().first().id;
        }();
        // Toggled through the service, so the gateway already has this one favourite when the
        // controller below loads its first page.
        QCOMPARE(outcomeOf(FavoriteService().toggle(m_token, id)), QStringLiteral("true"));
        auto c = loaded();
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QCOMPARE(itemIds(c->items()), QList<qint64>{id});
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QCOMPARE(c->items().size(), 1);

        // This patch is local: it takes no token. In a favourites-only listing, clearing the flag
        // means the row has to go.
        c->updateFavoriteState(id, false);
        QVERIFY(c->items().isEmpty());
        QVERIFY(!c->hasMore());
        // The offset drops with the removed row, from 1 to 0. Left at 1, it would point one row
        // too far into a listing that has become shorter.
        QCOMPARE(c->offset(), 0);
        int favoritePages = 0;
        int pagesWithItem = 0;
        for (const auto& [key, state] : c->pageCache()) {
            if (key.favoritesOnly) {
                ++favoritePages;
                // A favourites-only entry still holding the item would bring it back when that
                // listing is restored.
                QVERIFY(state.items.isEmpty());
                continue;
            }
            for (const auto& item : state.items) {
                if (item.id == id) {
                    ++pagesWithItem;
                    QVERIFY(!item.isFavorite);
                }
            }
        }
        // The favourites-only pages are dropped, the current one stored again, patched.
        QCOMPARE(favoritePages, 1);
        QCOMPARE(pagesWithItem, 1);

        // Favourited on the title page: it comes first in the favourites listing.
        CatalogItemModel item;
        // The current listing no longer has the row, so a full copy is taken from a cached page.
        // The count of 1 just above guarantees that there is one.
        for (const auto& [key, state] : c->pageCache()) {
            for (const auto& listed : state.items) {
                if (listed.id == id) {
                    item = listed;
                }
            }
        }
        // The whole item is passed, not just its id, because the listing needs a complete row to
        // insert. The copy was patched to not favourite, so the flag checked below has to come
        // from the second argument.
        c->updateFavoriteFromExternal(item, true);
        QCOMPARE(itemIds(c->items()), QList<qint64>{id});
        QVERIFY(c->items().first().isFavorite);
        QCOMPARE(c->offset(), 1);
        // Another type does not match the filters: not added.
        CatalogItemModel other = item;
        // A new id rules out a match with the row already listed, so the type is what keeps this
        // item out.
        other.id = 999999;
        other.contentType = QStringLiteral("series");
        c->updateFavoriteFromExternal(other, true);
        QCOMPARE(c->items().size(), 1);
    }

    void watchedPatchReachesEveryPage() {
        auto c = loaded();
        const qint64 id = c->items().first().id;
        QCOMPARE(settle(c->selectFavorites(m_token)), "done");
        QCOMPARE(settle(c->selectCategory(m_token, std::nullopt)), "done");  // cached
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        // With 48 of 60 titles loaded, the item could fall on the unloaded page. Loading the rest
        // makes sure the title listing holds it wherever it sorts.
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        c->updateWatchedState(id, true);
        int seen = 0;
        for (const auto& [key, state] : c->pageCache()) {
            for (const auto& item : state.items) {
                if (item.id == id) {
                    ++seen;
                    QVERIFY(item.isWatched);
                    // Marking as watched also sets the progress to 100, and unmarking sets it to 0
                    // rather than to no value.
                    QCOMPARE(item.progressPercent, std::optional<double>(100.0));
                }
            }
        }
        QCOMPARE(seen, 2);  // the rating page and the title page (fully loaded)
        c->updateWatchedState(id, false);
        for (const auto& item : c->items()) {
            if (item.id == id) {
                QVERIFY(!item.isWatched);
                QCOMPARE(item.progressPercent, std::optional<double>(0.0));
            }
        }
    }

    // A card's toggle answered by the gateway patches the listing and the cached pages; a
    // refused one changes nothing and its failure passes on.
    void cardTogglesPatchTheListingAndTheCache_data() {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<bool>("refused");
        QTest::newRow("favourite") << "favourite" << false;
        QTest::newRow("watched") << "watched" << false;
        QTest::newRow("favourite refused") << "favourite" << true;
        QTest::newRow("watched refused") << "watched" << true;
    }
    void cardTogglesPatchTheListingAndTheCache() {
        QFETCH(QString, toggle);
        QFETCH(bool, refused);
        auto c = loaded();
        const CatalogItemModel first = c->items().first();
        // Kept to check at the end that patching the cached pages leaves the controller on the
        // same listing.
        const CatalogCacheKey listing = c->currentKey();
        // Visiting the whole title listing and coming back leaves the item in two cached listings,
        // one of them on screen.
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("rating_desc"))), "done");
        const bool favourite = toggle == QLatin1String("favourite");
        const QString endpoint = favourite ? QStringLiteral("player_favorito_alternar")
                                           : QStringLiteral("player_watched_state_alternar");
        if (refused) {
            m_gateway->setOverride(endpoint, Override::error(QStringLiteral("Recusado.")));
        }
        // The signal is expected for an accepted favourite and for nothing else: neither a refusal
        // nor a watched toggle may emit it.
        QSignalSpy toggled(c.get(), &CatalogController::favoriteToggled);
        // The favourite toggle yields a value, the new state, and so goes through outcomeOf. The
        // watched toggle yields none and goes through settle.
        const QString outcome = favourite ? outcomeOf(c->toggleFavorite(m_token, first))
                                          : settle(c->toggleWatched(m_token, first.id, true));
        QCOMPARE(m_gateway->count(endpoint), 1);
        auto flag = [&](const CatalogItemModel& item) {
            return favourite ? item.isFavorite : item.isWatched;
        };
        QCOMPARE(outcome, refused     ? QStringLiteral("Recusado.")
                          : favourite ? QStringLiteral("true")
                                      : QStringLiteral("done"));
        // The item starts with both flags off, so the flag ends up on exactly when the gateway
        // accepted the toggle.
        QCOMPARE(flag(c->items().first()), !refused);
        QCOMPARE(toggled.size(), favourite && !refused ? 1 : 0);
        int cachedPages = 0;
        for (const auto& [key, state] : c->pageCache()) {
            for (const auto& item : state.items) {
                if (item.id == first.id) {
                    ++cachedPages;
                    QCOMPARE(flag(item), !refused);
                }
            }
        }
        QCOMPARE(cachedPages, 2);  // the rating listing and the whole title listing
        QCOMPARE(c->currentKey(), listing);
    }

    void reorderAppliesAndRollsBack() {
        auto c = loaded();
        QList<CatalogCategoryModel> order = c->categories();
        const QString before = categoryNames(order);
        std::reverse(order.begin(), order.end());
        // Adds a second cached listing, so the loop below also covers a page that is not on
        // screen.
        QCOMPARE(settle(c->selectCategory(m_token, order.first().name)), "done");
        QCOMPARE(settle(c->reorderCategories(m_token, order)), "done");
        QCOMPARE(categoryNames(c->categories()), categoryNames(order));
        for (const auto& [key, state] : c->pageCache()) {
            // Each cached page carries its own category list. One left unpatched would bring the
            // old order back when restored.
            QCOMPARE(categoryNames(state.categories), categoryNames(order));
        }
        const devgw::Json body = m_gateway->requests(kReorder).last().json;
        QCOMPARE(body["type"].get<std::string>(), "movie");

        m_gateway->setOverride(kReorder, Override::error(QStringLiteral("Recusado.")));
        QList<CatalogCategoryModel> again = c->categories();
        // Moves the first category to the end, as in A, B, C to B, C, A, which gives an order
        // different from the accepted one.
        std::rotate(again.begin(), again.begin() + 1, again.end());
        // Unlike a failed listing, a refused reorder passes its failure on to the caller.
        QCOMPARE(settle(c->reorderCategories(m_token, again)), QStringLiteral("Recusado."));
        // The rollback goes to the last accepted order, not to the one the gateway first sent.
        QCOMPARE(categoryNames(c->categories()), categoryNames(order));
        for (const auto& [key, state] : c->pageCache()) {
            QCOMPARE(categoryNames(state.categories), categoryNames(order));
        }
        // Guards the test itself: if reversing changed nothing, the comparisons above would pass
        // without any reorder.
        QVERIFY(before != categoryNames(order));
    }

    // The answer (or the rollback) of a reorder belongs to the type it was sent for.
    void reorderAcrossTypeSwitch_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void reorderAcrossTypeSwitch() {
        QFETCH(bool, refused);
        auto c = loaded();
        const QString movieBefore = categoryNames(c->categories());
        QList<CatalogCategoryModel> order = c->categories();
        std::reverse(order.begin(), order.end());
        Override late =
            refused ? Override::error(QStringLiteral("Recusado.")) : Override::delayed(0);
        // Set for both rows, so acceptance and refusal alike arrive after the switch to series has
        // finished.
        late.delayMs = 400;
        m_gateway->setOverride(kReorder, late);

        // Started without waiting, so the reorder of the movie categories is still open while the
        // type changes.
        const auto reorder = start(c->reorderCategories(m_token, order));
        QCOMPARE(settle(c->selectType(m_token, QStringLiteral("series"))), "done");
        const QString series = categoryNames(c->categories());
        // Shows that the strip already holds the series categories before the late answer lands.
        QVERIFY(series.startsWith(QStringLiteral("Series")));
        const size_t pagesBefore = c->pageCache().size();
        QVERIFY(waitUntil([&] { return reorder.done(); }));

        QCOMPARE(outcomeText(reorder),
                 refused ? QStringLiteral("Recusado.") : QStringLiteral("done"));
        QCOMPARE(c->type(), QStringLiteral("series"));
        QCOMPARE(categoryNames(c->categories()), series);
        // The late answer may change entries but must not add or drop any. Storing the series
        // listing under a movie key would show up here or in the loop below.
        QCOMPARE(c->pageCache().size(), pagesBefore);
        const QString movieNow = refused ? movieBefore : categoryNames(order);
        for (const auto& [key, state] : c->pageCache()) {
            // Movie pages follow the outcome, with the new order if accepted and the old one if
            // refused. Series pages stay as they were in both cases.
            QCOMPARE(categoryNames(state.categories), key.type == "movie" ? movieNow : series);
            QVERIFY(!state.items.isEmpty());
        }
        // Back to movies: the strip shows the order the gateway keeps.
        QCOMPARE(settle(c->selectType(m_token, QStringLiteral("movie"))), "done");
        QCOMPARE(categoryNames(c->categories()), movieNow);
    }

    // The gateway's counts size the room made for paging, but an absurd count is capped.
    void pagingRoomFollowsCounts_data() {
        // The second column is an upper limit for the model's capacity, not an exact value. For
        // the demo count both limits are 60, so there the capacity must be exactly 60.
        QTest::addColumn<qint64>("movies");
        QTest::addColumn<qint64>("room");
        QTest::newRow("demo count") << qint64(60) << qint64(60);
        QTest::newRow("absurd count") << qint64(9'000'000'000'000) << qint64(20000);
        QTest::newRow("negative count") << qint64(-5) << qint64(200);
    }
    void pagingRoomFollowsCounts() {
        QFETCH(qint64, movies);
        QFETCH(qint64, room);
        devgw::Json summary = devgw::Json::object();
        summary["summary"] = devgw::Json::object({{"movie", movies}, {"series", 0}, {"live", 0}});
        // Set before loading, because the counts arrive with the initial load.
        m_gateway->setOverride(QStringLiteral("player_catalog_resumo"), Override::success(summary));
        auto c = loaded();
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        // The count is a hint for memory and not a limit on rows: even with -5 reported, both
        // pages arrive and give 60 items.
        QCOMPARE(c->items().size(), 60);
        QVERIFY2(c->itemModel()->capacity() >= 60 && c->itemModel()->capacity() <= room,
                 qPrintable(QString::number(c->itemModel()->capacity())));
    }

    // A slow answer for filters left meanwhile reaches neither the listing nor the cache.
    void staleAnswerIsDropped() {
        auto c = loaded();
        // The delay is used up by one listing request. Set after the first load, it holds back
        // Drama's answer for 300 ms and leaves Acao's alone.
        m_gateway->setOverrideOnce(kList, Override::delayed(300));
        const auto slow = start(c->selectCategory(m_token, QStringLiteral("Drama")));
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Acao"))), "done");
        // The checks mean something only once the late answer has landed, so the test waits for it
        // first.
        QVERIFY(waitUntil([&] { return slow.done(); }));
        QCOMPARE(c->category(), std::optional<QString>(QStringLiteral("Acao")));
        // An empty listing would pass the loop below without checking anything.
        QVERIFY(!c->items().isEmpty());
        for (const auto& item : c->items()) {
            QCOMPARE(item.categoryName, std::optional<QString>(QStringLiteral("Acao")));
        }
        QVERIFY(!c->loading());
        for (const auto& [key, state] : c->pageCache()) {
            QVERIFY(key.category != std::optional<QString>(QStringLiteral("Drama")));
        }
        // Drama was never stored, so choosing it again asks the gateway.
        m_gateway->clearLog();
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        QCOMPARE(m_gateway->count(kList), 1);
    }

    void searchDebounce() {
        auto c = loaded();
        m_gateway->clearLog();
        c->search(m_token, QStringLiteral("F"));
        c->search(m_token, QStringLiteral("Fa"));
        c->search(m_token, QStringLiteral("  Farol  "));
        // Nothing goes out within the calls themselves. Each call replaces the one before it, so
        // "F" and "Fa" are never sent.
        QCOMPARE(m_gateway->count(kList), 0);
        QVERIFY(waitUntil([&] { return m_gateway->count(kList) == 1 && !c->loading(); }));
        QVERIFY(!c->searchPending());
        QCOMPARE(m_gateway->count(kList), 1);
        QCOMPARE(lastListing()["q"].get<std::string>(), "Farol");
        QCOMPARE(c->query(), QStringLiteral("Farol"));
        for (const auto& item : c->items()) {
            QVERIFY(item.title.contains(QStringLiteral("Farol")));
        }
        // The same text again: from the cache. A category choice cancels a pending search.
        c->search(m_token, QStringLiteral("x"));
        c->search(m_token, QStringLiteral("Farol"));
        // No request is expected here, so the wait looks at the pending flag instead of the log.
        QVERIFY(waitUntil([&] { return !c->searchPending() && !c->loading(); }));
        QCOMPARE(m_gateway->count(kList), 1);
        c->search(m_token, QStringLiteral("Ilha"));
        QVERIFY(c->searchPending());
        QCOMPARE(settle(c->selectCategory(m_token, QStringLiteral("Drama"))), "done");
        QVERIFY(!c->searchPending());
        // One request for "Farol" and one for Drama. "Ilha" was still pending when the category
        // was chosen, so it is never sent.
        QCOMPARE(m_gateway->count(kList), 2);
        QVERIFY(c->query().isEmpty());
    }

    // Posters the gateway never finds: 2 s, then every 5 s, 13 asks in all, then quiet.
    void posterRefreshStopsAfterTwelveTicks() {
        devgw::Json none = devgw::Json::object();
        // A successful answer that names no posters: the rows stay without one and the refresh has
        // reason to go on.
        none["posters"] = devgw::Json::array();
        m_gateway->setOverride(kPosters, Override::success(none));
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(5000, 48)));
        CatalogTimings t = posterTimings();
        // Longer than in the shared timings, so that the wait before the first ask can be
        // measured.
        t.posterFirstDelay = 150ms;
        QElapsedTimer sinceLoad;
        sinceLoad.start();
        auto c = loaded(t);
        QVERIFY(waitUntil([&] { return m_gateway->count(kPosters) >= 1; }));
        // The first ask waits for its delay (coarse timers may fire up to 5% early).
        QVERIFY(sinceLoad.elapsed() >= 140);
        QVERIFY(waitUntil([&] { return m_gateway->count(kPosters) >= 13; }));
        // Comparing the count after the refresh has stopped is what would reveal a fourteenth ask.
        QVERIFY(waitUntil([&] { return !c->posterRefreshRunning(); }));
        QCOMPARE(m_gateway->count(kPosters), 13);

        // A new server load starts it again from the beginning.
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(5000, 48)));
        // A reload goes to the gateway although this listing is cached, and that fresh answer
        // restarts the count: 13 + 13 = 26.
        QCOMPARE(settle(c->refreshCurrentListing(m_token)), "done");
        QVERIFY(waitUntil([&] { return m_gateway->count(kPosters) >= 26; }));
        QVERIFY(waitUntil([&] { return !c->posterRefreshRunning(); }));
        QCOMPARE(m_gateway->count(kPosters), 26);
    }

    // With 130 posterless rows each ask names the first 100, in listing order.
    void posterRefreshFirstHundredIds() {
        devgw::Json none = devgw::Json::object();
        none["posters"] = devgw::Json::array();
        m_gateway->setOverride(kPosters, Override::success(none));
        CatalogTimings t = posterTimings();
        // Leaves time for the two further pages to load before the first ask, which would
        // otherwise name fewer than 100 ids.
        t.posterFirstDelay = 300ms;
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(5000, 48)));
        auto c = loaded(t);
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(6000, 48)));
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        // 48 + 48 + 34 = 130 rows. The different starting ids show which page a row came from.
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(7000, 34)));
        QCOMPARE(settle(c->loadMore(m_token)), "done");
        QCOMPARE(c->items().size(), 130);
        QVERIFY(waitUntil([&] { return m_gateway->count(kPosters) >= 2; }));
        // That is 5000 to 5047, 6000 to 6047 and 7000 to 7003: 48 + 48 + 4 = 100 ids.
        const QList<qint64> expected = itemIds(c->items()).mid(0, 100);
        for (const auto& request : m_gateway->requests(kPosters)) {
            QList<qint64> asked;
            for (const auto& id : request.json["item_ids"]) {
                asked.append(id.get<qint64>());
            }
            QCOMPARE(asked, expected);
        }
    }

    // The demo's missing posters are found on the first ask and patched into the listing.
    void posterRefreshPatchesTheListing() {
        TempUserDirs dirs;
        // Ticks far apart: a tick before the first answer would ask once more, by design.
        CatalogTimings timings = posterTimings();
        timings.posterInterval = 1h;
        auto c = loaded(timings);
        int missing = 0;
        QList<qint64> missingIds;
        // The missing posters are noted before the event loop runs again, so the first ask can't
        // have patched any of them yet.
        for (const auto& item : c->items()) {
            missing += CatalogItemListModel::lacksPoster(item) ? 1 : 0;
            if (CatalogItemListModel::lacksPoster(item)) {
                missingIds.append(item.id);
            }
        }
        QVERIFY(missing > 0);
        QSignalSpy rowsChanged(c->itemModel(), &QAbstractItemModel::dataChanged);
        QVERIFY(waitUntil([&] { return c->itemModel()->missingPosterCount() == 0; }));
        // Each patched row is reported by its own change signal, so the number of signals equals
        // the number of missing posters.
        QCOMPARE(rowsChanged.size(), missing);
        // One ask named every missing poster.
        const QList<LoggedRequest> asks = m_gateway->requests(kPosters);
        QCOMPARE(asks.size(), 1);
        QList<qint64> firstAsk;
        for (const auto& id : asks.first().json["item_ids"]) {
            firstAsk.append(id.get<qint64>());
        }
        QCOMPARE(firstAsk, missingIds);
        for (const auto& item : c->items()) {
            QVERIFY(!CatalogItemListModel::lacksPoster(item));
        }
        // A patched poster is one the card can show: the image cache fetches it.
        LocalImageCacheService images;
        for (const auto& item : c->items()) {
            if (item.id == missingIds.first()) {
                const std::optional<QString> file =
                    runTask(images.getImage(*item.posterUrl, QStringLiteral("posters")));
                QVERIFY2(file.has_value(), qPrintable(*item.posterUrl));
                // A file on disk is not enough: it also has to decode as an image.
                QVERIFY(!QImage(*file).isNull());
            }
        }
        // The patched listing is what the cache keeps.
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("title_asc"))), "done");
        // Coming back restores the rating listing from the cache, so rows stored there before the
        // patch would show up as missing posters again.
        QCOMPARE(settle(c->selectSort(m_token, QStringLiteral("rating_desc"))), "done");
        QCOMPARE(c->itemModel()->missingPosterCount(), 0);
    }

    // A controller dropped while its answers are on the way starts nothing when they land:
    // a live one answered with posterless rows asks for their posters, a dropped one never.
    // The live controller loads after the dropped one's answers landed, so by the time its
    // poster ask arrives the dropped one would have asked too.
    void answersAfterDestructionChangeNothing() {
        devgw::Json none = devgw::Json::object();
        none["posters"] = devgw::Json::array();
        m_gateway->setOverride(kPosters, Override::success(none));
        Override heldList = Override::success(posterlessItems(5000, 12));
        // The answer is kept at the gateway until it is released, which lets the test choose the
        // moment it lands instead of relying on a delay.
        heldList.held = true;
        m_gateway->setOverrideOnce(kList, heldList);
        m_gateway->setOverride(kSummary, Override::heldBack());
        m_gateway->setOverride(kCategories, Override::heldBack());

        auto dropped = std::make_unique<CatalogController>(posterTimings());
        const auto load = start(dropped->loadInitial(m_token));
        // All three requests of the initial load are open at once, so none of them waits for
        // another's answer. Only then is the controller destroyed.
        QTRY_COMPARE(m_gateway->heldCount(), 3);
        dropped.reset();
        QCOMPARE(m_gateway->releaseHeld(), 3);
        QTRY_VERIFY(load.done());
        // The task outlives its controller and must still finish normally, without a failure.
        QCOMPARE(outcomeText(load), QStringLiteral("done"));

        // These two overrides stay in force until cleared and would hold up the live controller's
        // load as well. The listing override was for one request and is already used up.
        m_gateway->clearOverride(kSummary);
        m_gateway->clearOverride(kCategories);
        // The first id tells the controllers apart: 9000 for the live one, 5000 for the dropped
        // one.
        m_gateway->setOverrideOnce(kList, Override::success(posterlessItems(9000, 12)));
        auto live = loaded(posterTimings());
        const auto asksFor = [](const LoggedRequest& request, qint64 id) {
            // The size is checked first because an empty list has no element 0 to read.
            return request.json["item_ids"].size() > 0 &&
                   request.json["item_ids"][0].get<qint64>() == id;
        };
        QTRY_VERIFY(std::ranges::any_of(m_gateway->requests(kPosters),
                                        [&](const auto& r) { return asksFor(r, 9000); }));
        // One listing request from each controller, so the dropped one did not load again.
        QCOMPARE(m_gateway->count(kList), 2);
        for (const auto& request : m_gateway->requests(kPosters)) {
            QVERIFY2(!asksFor(request, 5000), "a dropped controller asked for posters");
        }
    }

private:
    // Counterpart of settle for tasks that return a value: the value is turned into text through
    // QVariant, so a bool true reads "true", and a failure gives its message. One string
    // comparison then covers both outcomes.
    template <typename T>
    static QString outcomeOf(QCoro::Task<T> task) {
        try {
            return QVariant::fromValue(runTask(std::move(task))).toString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
};

// Creates a core application without a GUI. The tests need its event loop for timers and network
// answers, and QImage can load files without a window system.
QTEST_GUILESS_MAIN(TestCatalogController)
#include "tst_catalog_controller.moc"
