// HomeController against the development gateway: the first load with its side loads, the
// refresh after playback, favourite overrides, and actions before a token is known.

#include <QTest>
#include <memory>

#include "catalogctl_util.h"
#include "controller/home_controller.h"
#include "fake_gateway.h"
#include "log_capture.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The names by which the tests count, override and read back requests on the fake gateway.
const QString kList = QStringLiteral("player_catalog_listar");
const QString kTrending = QStringLiteral("player_tmdb_trending");
const QString kContinue = QStringLiteral("player_continuar_assistindo");
// Compared with the controller's message as a whole, so a change of wording there has to be
// repeated here.
const QString kNotReady = QStringLiteral("HomeController ainda nao foi inicializado.");

// An hour outlasts a test, so work waiting on the two poster delays does not add requests while a
// test is counting them. The short debounce keeps searches quick.
CatalogTimings quiet() {
    CatalogTimings t;
    t.searchDebounce = 50ms;
    t.posterFirstDelay = 1h;
    t.posterInterval = 1h;
    return t;
}

}  // namespace

class TestHomeController : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so request logs, overrides and held answers do not carry over to
    // the next one.
    std::unique_ptr<FakeGateway> m_gateway;
    QString m_token;

private Q_SLOTS:
    // Runs before each test and each data row. The gateway is put in place before a test body
    // builds its HomeController.
    void init() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_token = m_gateway->demoToken();
    }
    // The controllers are locals of the test bodies, so they are gone before the gateway is
    // destroyed here.
    void cleanup() { m_gateway.reset(); }

    void loadInitialStartsSideLoads() {
        HomeController home(quiet());
        QSignalSpy changed(&home, &HomeController::changed);
        // settle waits for the action and gives its outcome as text: "done" on success, otherwise
        // the error message, as the not-ready checks further down show.
        QCOMPARE(settle(home.loadInitial(m_token)), QStringLiteral("done"));
        QCOMPARE(home.accessToken(), std::optional<QString>(m_token));
        QCOMPARE(home.catalog()->items().size(), 48);
        QVERIFY(changed.size() > 0);  // the catalogue's notifications are passed on
        // The side loads may still be running when loadInitial is done, so both flags are awaited
        // before their requests are counted.
        QVERIFY(
            waitUntil([&] { return !home.trendingLoading() && !home.continueWatchingLoading(); }));
        QCOMPARE(m_gateway->count(kTrending), 1);
        QCOMPARE(m_gateway->count(kContinue), 1);
        QCOMPARE(m_gateway->requests(kContinue).first().header("authorization"),
                 ("Bearer " + m_token).toUtf8());
        QVERIFY(home.trendingError().isEmpty());
        QVERIFY(home.continueWatchingError().isEmpty());
        // The first load sets the revision to 1; the refresh test below expects 2 after one more
        // load.
        QCOMPARE(home.continueWatchingRevision(), 1);
    }

    void sideLoadFailuresStayInTheirOwnText() {
        // Set before loadInitial, because that call starts both side loads.
        m_gateway->setOverride(kTrending, Override::error(QStringLiteral("TMDB fora do ar.")));
        m_gateway->setOverride(kContinue, Override::error(QStringLiteral("Sem historico.")));
        HomeController home(quiet());
        QCOMPARE(settle(home.loadInitial(m_token)), QStringLiteral("done"));
        QVERIFY(
            waitUntil([&] { return !home.trendingLoading() && !home.continueWatchingLoading(); }));
        QCOMPARE(home.trendingError(), QStringLiteral("TMDB fora do ar."));
        QCOMPARE(home.continueWatchingError(), QStringLiteral("Sem historico."));
        // Both side loads have failed, yet loadInitial reported "done" and the catalogue shows no
        // error and its full 48 items.
        QVERIFY(!home.catalog()->hasError());
        QCOMPARE(home.catalog()->items().size(), 48);
    }

    void refreshAfterPlaybackReturn() {
        HomeController home(quiet());
        QCOMPARE(settle(home.loadInitial(m_token)), QStringLiteral("done"));
        // A first load still on its way could otherwise be logged after clearLog and spoil the
        // count of 1 below.
        QVERIFY(waitUntil([&] { return !home.continueWatchingLoading(); }));
        // The cached listing is not enough: the refresh goes to the gateway.
        QCOMPARE(settle(home.selectSort(QStringLiteral("title_asc"))), QStringLiteral("done"));
        // Cleared after the sort was chosen, so the counts below cover the refresh alone.
        m_gateway->clearLog();
        QCOMPARE(settle(home.refreshAfterPlaybackReturn()), QStringLiteral("done"));
        QVERIFY(waitUntil([&] { return !home.continueWatchingLoading(); }));
        QCOMPARE(m_gateway->count(kContinue), 1);
        QCOMPARE(m_gateway->count(kList), 1);
        // The refresh must keep the user's sort and not go back to the default listing.
        QCOMPARE(m_gateway->requests(kList).first().json["sort"].get<std::string>(), "title_asc");
        QCOMPARE(m_gateway->count(kTrending), 0);
        QCOMPARE(home.continueWatchingRevision(), 2);
    }

    // Only the newest continue-watching load reaches the row.
    void olderContinueWatchingAnswerIsDropped() {
        HomeController home(quiet());
        LogCapture log;
        // The first load's answer is held until the refresh has answered.
        Override slow = Override::error(QStringLiteral("antiga"));
        slow.held = true;
        // Applies to one request only: the first load gets the held failure, and the refresh after
        // it gets the normal answer.
        m_gateway->setOverrideOnce(kContinue, slow);
        QCOMPARE(settle(home.loadInitial(m_token)), QStringLiteral("done"));
        // Waits until the first load has taken the one-time override. If the refresh started
        // sooner, it could receive the held answer itself.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QCOMPARE(settle(home.refreshAfterPlaybackReturn()), QStringLiteral("done"));
        QVERIFY(waitUntil([&] { return !home.continueWatchingLoading(); }));
        QVERIFY(home.continueWatchingError().isEmpty());
        QCOMPARE(m_gateway->releaseHeld(), 1);
        // The client has read the old failure once it logs the gateway's message.
        QVERIFY(
            waitUntil([&] { return log.joined().contains(QStringLiteral("gateway: antiga")); }));
        // The check means something only after the wait above; straight after the release it would
        // pass simply because the old answer had not arrived.
        QVERIFY(home.continueWatchingError().isEmpty());
    }

    void favoriteOverrides() {
        HomeController home(quiet());
        QCOMPARE(settle(home.loadInitial(m_token)), QStringLiteral("done"));
        // A copy, since selectFavorites replaces the list it comes from. Index 3 is used again at
        // the end to find the same item.
        CatalogItemModel item = home.catalog()->items().at(3);
        QCOMPARE(settle(home.selectFavorites()), QStringLiteral("done"));
        QVERIFY(home.catalog()->items().isEmpty());

        // The favourites listing is open and empty, so the item has to be added to the visible
        // list and not just marked.
        home.updateFavoriteFromExternal(item, true);
        // The fallback is the opposite of the expected value, so a missing entry fails the check.
        // The one after the unfavourite does the same with true.
        QCOMPARE(home.favoriteState().value(item.id, false), true);
        QCOMPARE(home.catalog()->items().size(), 1);
        QCOMPARE(home.catalog()->items().first().id, item.id);
        // The property exposes the same state as a variant map, whose keys are text, so the id is
        // looked up as a string.
        QCOMPARE(home.property("favoriteState").toMap().value(QString::number(item.id)),
                 QVariant(true));

        home.updateFavoriteFromExternal(item, false);
        QCOMPARE(home.favoriteState().value(item.id, true), false);
        QVERIFY(home.catalog()->items().isEmpty());
        // The unfavourite reached the cached movie listing too.
        QCOMPARE(settle(home.selectCategory(std::nullopt)), QStringLiteral("done"));
        QCOMPARE(home.catalog()->items().at(3).id, item.id);
        QVERIFY(!home.catalog()->items().at(3).isFavorite);
    }

    void actionsBeforeLoadInitial_data() {
        QTest::addColumn<QString>("token");
        // A null string means that loadInitial is not called at all. The next row's string is
        // empty but not null, so there it is called with an empty token.
        QTest::newRow("no token") << QString();
        QTest::newRow("empty token") << QStringLiteral("");
    }
    void actionsBeforeLoadInitial() {
        QFETCH(QString, token);
        HomeController home(quiet());
        if (!token.isNull()) {
            m_gateway->setOverride(kList, Override::error(QStringLiteral("x")));
            settle(home.loadInitial(token));
            // Side loads still running could send requests after clearLog and break the check for
            // zero requests.
            QVERIFY(waitUntil(
                [&] { return !home.trendingLoading() && !home.continueWatchingLoading(); }));
        }
        m_gateway->clearLog();
        // An empty token counts as no token: in both rows the actions end with the not-ready text
        // and send nothing.
        QCOMPARE(settle(home.loadMore()), kNotReady);
        QCOMPARE(settle(home.selectType(QStringLiteral("series"))), kNotReady);
        QCOMPARE(settle(home.selectFavorites()), kNotReady);
        QCOMPARE(settle(home.refreshAfterPlaybackReturn()), kNotReady);
        QCOMPARE(settle(home.reorderCategories({})), kNotReady);
        bool thrown = false;
        try {
            // search reports the missing token by throwing at the call, unlike the actions above,
            // whose outcome comes through settle.
            home.search(QStringLiteral("abc"));
        } catch (const HomeControllerStateError& e) {
            thrown = QString::fromUtf8(e.what()) == kNotReady;
        }
        QVERIFY(thrown);
        QCOMPARE(m_gateway->requests().size(), 0);
        // The strip's undo needs no token.
        home.restoreCategoryOrder({CatalogCategoryModel{QStringLiteral("A"), 1}});
        QCOMPARE(categoryNames(home.catalog()->categories()), QStringLiteral("A"));
    }
};

QTEST_GUILESS_MAIN(TestHomeController)
#include "tst_home_controller.moc"
