// The title page, real QML offscreen against the development gateway: its load states,
// the result it hands back, the favourite and watched changes, the picture chains,
// playback through a stand-in player route with scripted results, and text and pictures
// from outside that must stay inert.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "service/gateway/api_exception.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "utils/json_read.h"
#include "view/player/player_engine_host.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_view_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kDetail = QStringLiteral("player_catalog_detalhe");
const QString kSimilar = QStringLiteral("player_catalog_semelhantes");
const QString kFavorite = QStringLiteral("player_favorito_alternar");
const QString kWatched = QStringLiteral("player_watched_state_alternar");

// Distrito Sete: two seasons, one list.
constexpr qint64 kTwoSeasonSeries = devgw::DemoCatalog::kMovies + 2;
// The first movie has one source; every fourth from the first has a second.
constexpr qint64 kTwoSourceMovie = 1;
// The development gateway completes this one on demand: its first two answers say so.
constexpr qint64 kEnrichedLaterMovie = 8;

QQuickItem* named(QObject* root, const QString& name) {
    return qobject_cast<QQuickItem*>(findByName(root, name));
}

// The player's place in these tests: a plain page that remembers what it was asked to
// play; the test ends it with the result it scripts.
struct PlayerCall {
    CatalogItemModel item;
    CatalogSourceModel source;
    std::shared_ptr<bool> returned = std::make_shared<bool>(false);
};

QCoro::Task<PlayerResult> standInPlayer(Navigator& navigator, QList<PlayerCall>* calls,
                                        CatalogItemModel item, CatalogSourceModel source) {
    const PlayerCall call{item, source};
    calls->append(call);
    Navigator::Route route;
    route.component = QStringLiteral("InterimPage");
    route.properties.insert(QStringLiteral("screenName"), QStringLiteral("PlayerView"));
    const QVariant value = co_await navigator.push(std::move(route));
    PlayerResult result;
    if (value.canConvert<PlayerResult>()) {
        result = value.value<PlayerResult>();
    }
    // The page takes the result as this returns, before anything else runs.
    *call.returned = true;
    co_return result;
}

PlaybackProgressModel progress(double percent, bool completed, qint64 position = 600) {
    PlaybackProgressModel p;
    p.positionSeconds = position;
    p.durationSeconds = 1500;
    p.progressPercent = percent;
    p.lastPlayedAt = QStringLiteral("2026-12-01T20:00:00");
    if (completed) {
        p.completedAt = QStringLiteral("2026-12-01T20:00:00");
    }
    return p;
}

devgw::Json toJson(const QByteArray& text) {
    return devgw::Json::parse(text.toStdString());
}

}  // namespace

class TestCatalogDetailView : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_host = nullptr;
    QList<PlayerCall> m_playerCalls;
    int m_clicks = 0;
    // What the last opened page handed back, once it closed. Each opening has its own, so
    // a page of an earlier case that ends late changes nothing here.
    Started<QVariant> m_opened;

    AuthSessionModel session() {
        AuthSessionModel s;
        s.accessToken = m_gateway->demoToken();
        s.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
        s.account.login = QStringLiteral("demo");
        return s;
    }

    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }

    // A navigator host in a shown window, with a plain first page to return to.
    bool showHost() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 800);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
        if (!m_host) {
            return false;
        }
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(1280, 800));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // Opens the page for the title as a listing knows it (title and pictures only).
    QQuickItem* openPage(const CatalogItemModel& item) {
        if (!m_host && !showHost()) {
            return nullptr;
        }
        m_opened = start(openCatalogDetail(*navigator(), session(), item));
        if (navigator()->depth() != 2) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        if (auto* state = stateOf(page)) {
            state->setPlayerOpener(
                [this](Navigator& nav, CatalogItemModel i, CatalogSourceModel s) {
                    return standInPlayer(nav, &m_playerCalls, std::move(i), std::move(s));
                });
        }
        return page;
    }

    CatalogItemModel listed(qint64 id) {
        const QString token = m_gateway->demoToken();
        const auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
        const devgw::DemoItem* demo = catalog.item(id);
        CatalogItemModel item;
        item.id = id;
        item.title = demo ? demo->title : QStringLiteral("?");
        item.contentType = demo ? demo->type : QStringLiteral("movie");
        item.posterUrl = m_gateway->baseUrl() + QStringLiteral("/images/poster/%1.jpg").arg(id);
        item.backdropUrl = m_gateway->baseUrl() + QStringLiteral("/images/backdrop/%1.jpg").arg(id);
        return item;
    }

    static CatalogDetailViewState* stateOf(QQuickItem* page) {
        return page ? page->property("viewState").value<CatalogDetailViewState*>() : nullptr;
    }

    QQuickItem* openLoaded(qint64 id) {
        QQuickItem* page = openPage(listed(id));
        if (!page || !waitUntil([&] { return stateOf(page)->phase() == "loaded"; })) {
            return nullptr;
        }
        // Laid out at the window's size, so a click lands where the controls are drawn.
        const bool laidOut = waitUntil([&] {
            QQuickItem* scroll = named(page, QStringLiteral("detailScroll"));
            QQuickItem* star = named(page, QStringLiteral("detailFavoriteButton"));
            return scroll && star && scroll->height() == page->height() && star->height() > 0 &&
                   star->mapToScene(QPointF(0, 0)).y() > 120;
        });
        return laidOut ? page : nullptr;
    }

    void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton) {
        // Two clicks in a row at one spot would make a double click: every other click
        // lands a little to the side of the centre.
        const qreal side = (m_clicks++ % 2 == 0) ? -8 : 8;
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2 + side, target->height() / 2)).toPoint();
        QTest::mouseMove(m_window.get(), centre);
        QTest::mouseClick(m_window.get(), button, Qt::NoModifier, centre);
    }

    static QList<CatalogSourceModel> sourcesOf(CatalogDetailViewState* state, qint64 season,
                                               qint64 episode) {
        QList<CatalogSourceModel> out;
        for (const auto& s : state->selection()->sources()) {
            if (s.seasonNumber == season && s.episodeNumber == episode) {
                out.append(s);
            }
        }
        return out;
    }

    static CatalogSourceModel episodeOf(CatalogDetailViewState* state, qint64 season,
                                        qint64 episode) {
        return sourcesOf(state, season, episode).value(0);
    }

    // Ends the stand-in player with result (none: closed without one).
    void finishPlayer(const std::optional<PlaybackProgressModel>& record) {
        QTRY_COMPARE(navigator()->depth(), 3);
        QCOMPARE(navigator()->currentItem()->property("screenName").toString(),
                 QStringLiteral("PlayerView"));
        QVERIFY(navigator()->pop(QVariant::fromValue(PlayerResult(record))));
        QTRY_COMPARE(navigator()->depth(), 2);
        QTRY_VERIFY(*m_playerCalls.last().returned);
    }

private Q_SLOTS:
    void initTestCase() { startScreenTests(m_gateway, m_engine, "tst_catalog_detail_view"); }

    void init() {
        // A fresh catalogue per case: favourites, watched state and enrichment start over.
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        startScreenCase(*m_gateway, m_dirs);
        m_playerCalls.clear();
    }

    void cleanup() {
        if (m_host) {
            delete m_host;
            m_host = nullptr;
        }
        m_window.reset();
    }

    // Loading shows the skeleton with the opener's picture and title; the detail comes,
    // then the similar titles.
    void skeletonThenDetailThenSimilar() {
        m_gateway->setOverrideOnce(kDetail, Override::heldBack());
        m_gateway->setOverrideOnce(kSimilar, Override::heldBack());
        QQuickItem* page = openPage(listed(kTwoSourceMovie));
        QVERIFY(page);
        auto* state = stateOf(page);
        QCOMPARE(state->phase(), QStringLiteral("loading"));
        QQuickItem* skeleton = nullptr;
        QTRY_VERIFY((skeleton = named(page, "detailSkeleton")) != nullptr);
        QCOMPARE(named(skeleton, "skeletonTitle")->property("text").toString(),
                 listed(kTwoSourceMovie).title);
        QCOMPARE(named(skeleton, "skeletonTitle")->property("textFormat").toInt(),
                 int(Qt::PlainText));
        QCOMPARE(named(skeleton, "skeletonProgress")->width(), 340.0);
        QCOMPARE(named(skeleton, "skeletonBackdrop")->property("url").toString(),
                 *listed(kTwoSourceMovie).backdropUrl);
        QVERIFY(named(skeleton, "detailBackButton"));
        QVERIFY(named(skeleton, "detailHomeButton"));

        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("loaded"));
        QVERIFY(!named(page, "detailSkeleton"));
        QCOMPARE(state->similarCount(), 0);
        // The similar titles add their row and leave the hero as it is on screen.
        QQuickItem* pillRow = named(page, "heroPills");
        QVERIFY(pillRow);
        QTRY_VERIFY(!pillRow->childItems().isEmpty());
        const QList<QQuickItem*> pills = pillRow->childItems();
        QSignalSpy heroHandedOn(state, &CatalogDetailViewState::heroChanged);
        QSignalSpy rowsHandedOn(state, &CatalogDetailViewState::peopleAndSimilarChanged);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->similarCount(), 18);
        QTRY_COMPARE(rowsHandedOn.count(), 1);
        QCOMPARE(heroHandedOn.count(), 0);
        QCOMPARE(pillRow->childItems(), pills);
        QCOMPARE(named(page, "detailTitle")->property("text").toString(),
                 listed(kTwoSourceMovie).title);
        // The page holds the keyboard focus from its start.
        QTRY_VERIFY(page->hasActiveFocus());
        // Play starts here: the engine a player screen starts with is made while it shows.
        QTRY_VERIFY(PlayerEngineHost::hasSpareFor(PlayerEngineHost::engineOptions(true, {})));
    }

    // A title the gateway is still completing: the page shows what there is, asks again on
    // the gateway's schedule, and shows the pictures once they come. Closing the page while
    // it waits ends the wait with it.
    void onDemandDetailCompletesOnThePage() {
        m_gateway->setOverrideOnce(kDetail, Override::heldBack());
        QQuickItem* page = openPage(listed(kEnrichedLaterMovie));
        QVERIFY(page);
        auto* state = stateOf(page);
        state->controller()->setTimings({std::chrono::milliseconds(5)});
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("loaded"));
        const QString completedBackdrop =
            QStringLiteral("/images/backdrop/%1.jpg").arg(kEnrichedLaterMovie);
        QVERIFY(!state->backdropUrl().endsWith(completedBackdrop));
        QTRY_VERIFY(state->backdropUrl().endsWith(completedBackdrop));
        // Each wait starts while the refresh before it runs, with the page still showing an
        // answer that needs completing: the third refresh comes after the finished answer.
        QTRY_COMPARE(state->controller()->refreshAttempts(), 3);
        QTRY_VERIFY(!state->refreshing() && !state->controller()->refreshWaiting());
        QCOMPARE(m_gateway->count(kDetail), 4);
        QVERIFY(state->backdropUrl().endsWith(completedBackdrop));
        QCOMPARE(state->phase(), QStringLiteral("loaded"));

        // Again from the start, closed while the first wait runs.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigator()->depth(), 1);
        m_gateway->gateway().state<devgw::DemoCatalog>().resetEnrichment();
        page = openPage(listed(kEnrichedLaterMovie));
        QVERIFY(page);
        state = stateOf(page);
        QPointer<CatalogDetailController> controller = state->controller();
        controller->setTimings({std::chrono::hours(1)});
        QTRY_VERIFY(controller->refreshWaiting());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(controller.isNull());
    }

    void skeletonPicture_data() {
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backdrop") << "http://127.0.0.1:1/b.jpg"
                                  << "http://127.0.0.1:1/p.jpg"
                                  << "http://127.0.0.1:1/b.jpg";
        QTest::newRow("empty backdrop: poster") << ""
                                                << "http://127.0.0.1:1/p.jpg"
                                                << "http://127.0.0.1:1/p.jpg";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void skeletonPicture() {
        QFETCH(QString, backdrop);
        QFETCH(QString, poster);
        QFETCH(QString, expected);
        CatalogItemModel item;
        item.backdropUrl = backdrop;
        item.posterUrl = poster;
        QCOMPARE(CatalogDetailViewState::skeletonPictureFor(item).value_or(QString()), expected);
    }

    // A failed load shows its message under the title with a retry and no way-out
    // buttons; the retry shows the skeleton until the new detail comes.
    void failedLoadAndRetry_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("gateway message")
            << 200 << QByteArray(R"({"status":"error","message":"Titulo bloqueado"})")
            << "Titulo bloqueado";
        QTest::newRow("server down")
            << 503 << QByteArray("{}") << "Servidor indisponivel no momento.";
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>")
                                  << "O servidor retornou um formato de dados invalido.";
        QTest::newRow("malformed detail")
            << 200 << QByteArray(R"({"status":"success","dados":{"item":{"id":"seven"}}})")
            << QString::fromLatin1(JsonTypeError::kMessage);
    }
    void failedLoadAndRetry() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_gateway->setOverrideOnce(kDetail, Override::body(status, body), 2);
        QQuickItem* page = openPage(listed(kTwoSourceMovie));
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* error = nullptr;
        // The first failure, then a retry that fails again: the error state both times.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTRY_COMPARE(m_gateway->count(kDetail), attempt);
            QTRY_COMPARE(state->phase(), QStringLiteral("error"));
            QTRY_VERIFY((error = named(page, "detailErrorState")) != nullptr);
            QCOMPARE(named(error, "errorStateTitle")->property("text").toString(),
                     listed(kTwoSourceMovie).title);
            QCOMPARE(named(error, "errorStateMessage")->property("text").toString(), message);
            QVERIFY(!named(page, "detailBackButton"));
            QVERIFY(!named(page, "detailHomeButton"));
            if (attempt == 1) {
                click(named(error, "retryButton"));
            }
        }

        m_gateway->setOverrideOnce(kDetail, Override::heldBack());
        m_gateway->setOverrideOnce(kSimilar, Override::heldBack());
        click(named(error, "retryButton"));
        QTRY_VERIFY(named(page, "detailSkeleton") != nullptr);
        QCOMPARE(state->phase(), QStringLiteral("loading"));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("loaded"));
        QCOMPARE(state->similarCount(), 0);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->similarCount(), 18);
    }

    // How each way out ends the route: the loaded page's back actions hand back the
    // favourite flag; "Início", the loading page's "Voltar" and back while loading or
    // failed hand back nothing.
    void resultOfEachWayOut_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("hasResult");
        QTest::newRow("loaded: Escape") << "loaded"
                                        << "escape" << true;
        QTest::newRow("loaded: Voltar") << "loaded"
                                        << "voltar" << true;
        QTest::newRow("loaded: mouse back") << "loaded"
                                            << "mouseBack" << true;
        QTest::newRow("loaded: Inicio") << "loaded"
                                        << "inicio" << false;
        QTest::newRow("loading: Voltar") << "loading"
                                         << "voltar" << false;
        QTest::newRow("loading: Escape") << "loading"
                                         << "escape" << false;
        QTest::newRow("loading: Inicio") << "loading"
                                         << "inicio" << false;
        QTest::newRow("failed: Escape") << "error"
                                        << "escape" << false;
        QTest::newRow("failed: mouse back") << "error"
                                            << "mouseBack" << false;
    }
    void resultOfEachWayOut() {
        QFETCH(QString, phase);
        QFETCH(QString, action);
        QFETCH(bool, hasResult);
        if (phase == "loading") {
            m_gateway->setOverride(kDetail, Override::hanging());
        } else if (phase == "error") {
            m_gateway->setOverride(kDetail, Override::error(QStringLiteral("Falhou")));
        }
        CatalogItemModel item = listed(kTwoSourceMovie);
        item.isFavorite = true;
        QQuickItem* page = openPage(item);
        QVERIFY(page);
        auto* state = stateOf(page);
        QTRY_COMPARE(state->phase(), phase);
        if (phase == "loaded") {
            // The gateway's flag (not a favourite yet) is the page's, not the opener's.
            QVERIFY(!state->favorite());
        }
        QTRY_VERIFY(page->hasActiveFocus() || phase != "loaded");
        if (action == "escape") {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else if (action == "mouseBack") {
            click(page, Qt::BackButton);
        } else {
            QQuickItem* button = nullptr;
            QTRY_VERIFY((button = named(page, action == "voltar" ? "detailBackButton"
                                                                 : "detailHomeButton")) != nullptr);
            click(button);
        }
        QTRY_VERIFY(m_opened.succeeded());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(catalogDetailResultFrom(m_opened.value()).has_value(), hasResult);
        if (hasResult) {
            QCOMPARE(*catalogDetailResultFrom(m_opened.value()), false);
        }
    }

    // The star, then Escape at once while the gateway is slow: the page waits for the
    // answer and hands back what the gateway said (the old flag when it refused).
    void starThenEscapeHandsBackTheAnswer_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accepted") << false << true;
        QTest::newRow("refused") << true << false;
    }
    void starThenEscapeHandsBackTheAnswer() {
        QFETCH(bool, refused);
        QFETCH(bool, expected);
        QQuickItem* page = openLoaded(kTwoSourceMovie);
        QVERIFY(page);
        auto* state = stateOf(page);
        Override slow = refused ? Override::error(QStringLiteral("Nao deu")) : Override::heldBack();
        slow.held = true;
        m_gateway->setOverrideOnce(kFavorite, slow);
        QQuickItem* star = named(page, "detailFavoriteButton");
        QTRY_VERIFY(star->isVisible());
        // The star's own action, as its click runs it.
        QVERIFY(QMetaObject::invokeMethod(star, "clicked"));
        QTRY_VERIFY2(m_gateway->heldCount() == 1,
                     qPrintable(QStringLiteral("favourite calls %1, enabled %2, busy %3")
                                    .arg(m_gateway->count(kFavorite))
                                    .arg(star->isEnabled())
                                    .arg(state->favoriteBusy())));
        QVERIFY(state->favoriteBusy());
        QVERIFY(!star->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_opened.done());
        QCOMPARE(navigator()->depth(), 2);
        QVERIFY(state->closing());
        m_gateway->releaseHeld();
        QTRY_VERIFY(m_opened.succeeded());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(catalogDetailResultFrom(m_opened.value()), std::optional<bool>(expected));
        QCOMPARE(m_gateway->count(kFavorite), 1);
    }

    // Asking for the flag the page already has sends nothing; the answer, not the ask,
    // decides the flag.
    void favouriteFollowsTheGateway() {
        QQuickItem* page = openLoaded(kTwoSourceMovie);
        QVERIFY(page);
        auto* state = stateOf(page);
        runTask(state->changeFavorite(false));
        QCOMPARE(m_gateway->count(kFavorite), 0);
        m_gateway->setOverrideOnce(kFavorite, Override::success({{"is_favorite", false}}));
        runTask(state->changeFavorite(true));
        QCOMPARE(m_gateway->count(kFavorite), 1);
        QVERIFY(!state->favorite());
        runTask(state->changeFavorite(true));
        QVERIFY(state->favorite());
        QCOMPARE(m_gateway->count(kFavorite), 2);
    }

    // A refresh asked for before the star and the check were pressed answers with the old
    // state: it completes the page but does not undo the two changes, and the next press
    // of the star asks for the right flip.
    void anOlderRefreshKeepsTheChanges() {
        auto answer = [](const char* overview, bool needed) {
            devgw::Json source = {{"id", 11},
                                  {"item_id", 1},
                                  {"raw_title", "Filme"},
                                  {"stream_url", "http://127.0.0.1:1/f.mp4"},
                                  {"is_active", true},
                                  {"is_watched", false}};
            devgw::Json dados = {{"item",
                                  {{"id", 1},
                                   {"content_type", "movie"},
                                   {"title", "Filme"},
                                   {"is_favorite", false}}},
                                 {"detail", {{"title", "Filme"}, {"overview", overview}}},
                                 {"sources", devgw::Json::array({source})},
                                 {"on_demand", {{"needed", needed}, {"retry_seconds", 4}}}};
            Override o = Override::success(dados);
            o.held = true;
            return o;
        };
        // The first answer still needs completing; the refreshes' answers are made when they
        // are asked for, before the changes, and held until they are accepted.
        m_gateway->setOverride(kDetail, answer("Resumo", true));
        QQuickItem* page = openPage(listed(kTwoSourceMovie));
        QVERIFY(page);
        auto* state = stateOf(page);
        state->controller()->setTimings({std::chrono::milliseconds(5)});
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->setOverride(kDetail, answer("Sinopse completa", false));
        m_gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("loaded"));
        // While one refresh runs the page still needs completing and asks again: all three
        // refreshes of the load are asked for, and held, before the changes.
        QTRY_COMPARE(state->controller()->refreshAttempts(), 3);
        QTRY_COMPARE(m_gateway->heldCount(), 3);
        QVERIFY(state->refreshing());
        QVERIFY(waitUntil([&] {
            QQuickItem* star = named(page, QStringLiteral("detailFavoriteButton"));
            return star && star->height() > 0 && star->mapToScene(QPointF(0, 0)).y() > 120;
        }));
        QVERIFY(!state->favorite());
        QVERIFY(!state->watched());

        QQuickItem* star = named(page, "detailFavoriteButton");
        QQuickItem* check = named(page, "detailWatchedButton");
        click(star);
        QTRY_VERIFY(state->favorite());
        click(check);
        QTRY_VERIFY(state->watched());
        QTRY_VERIFY(!state->favoriteBusy() && !state->posterWatchedBusy());

        // Watched from the release on: any moment showing the old state is a fault.
        bool undone = false;
        const QObject watcher;
        connect(state, &CatalogDetailViewState::changed, &watcher,
                [&] { undone = undone || !state->favorite() || !state->watched(); });
        m_gateway->releaseHeld();
        // The refresh's answer is the page's now ...
        QTRY_VERIFY(!state->refreshing());
        QCOMPARE(state->shownDetail()->detail->overview.value_or(QString()),
                 QStringLiteral("Sinopse completa"));
        QVERIFY(!undone);
        QVERIFY(state->favorite());
        QVERIFY(state->watched());
        QTRY_VERIFY(star->property("favorite").toBool());
        QVERIFY(check->property("watched").toBool());
        // ... and the next press takes the title out of the favourites.
        m_gateway->clearOverride(kDetail);
        const int flips = m_gateway->count(kFavorite);
        click(star);
        QTRY_COMPARE(m_gateway->count(kFavorite), flips + 1);
        QTRY_VERIFY(!state->favoriteBusy());
        QVERIFY(!state->favorite());
    }

    // Season 2 marked watched: only after the gateway's yes, every numbered source of
    // season 2 is watched at 100 % from position 0, completed now; a refused call
    // changes nothing and reaches the caller.
    void seasonWatchedAndRefusal() {
        QQuickItem* page = openLoaded(kTwoSeasonSeries);
        QVERIFY(page);
        auto* state = stateOf(page);
        const auto before = state->selection()->sources();
        Override held = Override::heldBack();
        m_gateway->setOverrideOnce(kWatched, held);
        const auto change = start(state->changeSeasonWatched(2, true));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(state->watchedBusy());
        QCOMPARE(state->selection()->sources(), before);
        const QDateTime asked = QDateTime::currentDateTime().addSecs(-1);
        m_gateway->releaseHeld();
        QTRY_VERIFY(change.succeeded());
        const auto sent = m_gateway->requests(kWatched).last().json;
        QCOMPARE(sent["season_number"].get<int>(), 2);
        QVERIFY(sent["watched"].get<bool>());
        QVERIFY(!sent.contains("source_id"));
        int seasonTwo = 0;
        const auto after = state->selection()->sources();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].seasonNumber == 2) {
                ++seasonTwo;
                QVERIFY(after[i].isWatched);
                QCOMPARE(after[i].progressPercent.value_or(-1), 100.0);
                QCOMPARE(after[i].positionSeconds.value_or(-1), 0);
                const QDateTime at =
                    QDateTime::fromString(after[i].completedAt.value_or(""), Qt::ISODateWithMs);
                QVERIFY2(at.isValid() && at >= asked,
                         qPrintable(after[i].completedAt.value_or("")));
            } else {
                QCOMPARE(after[i], before[i]);
            }
        }
        QVERIFY(seasonTwo > 0);

        m_gateway->setOverrideOnce(kWatched, Override::error(QStringLiteral("Nao marcado"), 500));
        const auto marked = state->selection()->sources();
        QString failure;
        try {
            runTask(state->changeSeasonWatched(1, true));
        } catch (const ApiException& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("Servidor indisponivel no momento."));
        QCOMPARE(state->selection()->sources(), marked);
        QVERIFY(!state->watchedBusy());

        // Through the poster's check the failure shows no message: the check is usable
        // again and the sources are as they were.
        m_gateway->setOverrideOnce(kWatched, Override::error(QStringLiteral("Sem permissao")));
        const int calls = m_gateway->count(kWatched);
        QQuickItem* check = named(page, "detailWatchedButton");
        QVERIFY(QMetaObject::invokeMethod(check, "clicked"));
        QTRY_COMPARE(m_gateway->count(kWatched), calls + 1);
        QTRY_VERIFY(check->isEnabled());
        QVERIFY(!state->posterWatchedBusy());
        QCOMPARE(state->selection()->sources(), marked);
    }

    // The picture chains, each step skipping an empty address.
    void pictureChains_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("posterAsset");
        QTest::addColumn<QString>("backdropAsset");
        QTest::addColumn<QString>("itemPoster");
        QTest::addColumn<QString>("itemBackdrop");
        QTest::addColumn<QString>("preferredLogo");
        QTest::addColumn<QString>("otherLogo");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<QString>("logo");
        const QString none;
        QTest::newRow("movie: assets") << "movie"
                                       << "pa"
                                       << "ba"
                                       << "ip"
                                       << "ib" << none << none << "pa"
                                       << "ba" << none;
        QTest::newRow("movie: item pictures") << "movie" << none << none << "ip"
                                              << "ib" << none << none << "ip"
                                              << "ib" << none;
        QTest::newRow("movie: empty asset urls") << "movie"
                                                 << ""
                                                 << ""
                                                 << "ip"
                                                 << "" << none << none << "ip"
                                                 << "ip" << none;
        QTest::newRow("series: backdrop falls to poster")
            << "series"
            << "pa" << none << none << none << none << none << "pa"
            << "pa" << none;
        QTest::newRow("live: preferred logo") << "live" << none << none << none << none << "l1"
                                              << "l2"
                                              << "l1" << none << "l1";
        QTest::newRow("live: first non-empty logo") << "live" << none << none << none << none << ""
                                                    << "l2"
                                                    << "l2" << none << "l2";
        QTest::newRow("live: item poster before logo")
            << "live" << none << none << "ip" << none << "l1" << none << "ip" << none << "l1";
        QTest::newRow("live: backdrop never the poster")
            << "live"
            << "pa" << none << none << none << none << none << "pa" << none << none;
    }
    void pictureChains() {
        QFETCH(QString, type);
        QFETCH(QString, posterAsset);
        QFETCH(QString, backdropAsset);
        QFETCH(QString, itemPoster);
        QFETCH(QString, itemBackdrop);
        QFETCH(QString, preferredLogo);
        QFETCH(QString, otherLogo);
        QFETCH(QString, poster);
        QFETCH(QString, backdrop);
        QFETCH(QString, logo);
        auto opt = [](const QString& s) {
            return s.isNull() ? std::optional<QString>() : std::optional<QString>(s);
        };
        CatalogDetailModel detail;
        detail.item.contentType = type;
        detail.item.posterUrl = opt(itemPoster);
        detail.item.backdropUrl = opt(itemBackdrop);
        if (!posterAsset.isNull()) {
            ContentAssetModel a;
            a.assetType = QStringLiteral("poster");
            a.cacheUrl = posterAsset;
            detail.assets.append(a);
        }
        if (!backdropAsset.isNull()) {
            ContentAssetModel a;
            a.assetType = QStringLiteral("backdrop");
            a.cacheUrl = backdropAsset;
            detail.assets.append(a);
        }
        CatalogSourceModel preferred;
        preferred.id = 1;
        preferred.logoUrl = opt(preferredLogo);
        CatalogSourceModel other;
        other.id = 2;
        other.logoUrl = opt(otherLogo);
        detail.sources = {preferred, other};
        const auto pictures =
            CatalogDetailViewState::picturesFor(detail, preferred, detail.sources);
        QCOMPARE(pictures.poster.value_or(QString()), poster);
        QCOMPARE(pictures.backdrop.value_or(QString()), backdrop);
        QCOMPARE(pictures.channelLogo.value_or(QString()), logo);
    }

    // The page title: the metadata's title when it has one, else the item's (a channel's
    // without its quality word).
    void pageTitle_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("itemTitle");
        QTest::addColumn<QString>("detailTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("metadata title") << "movie"
                                        << "A"
                                        << "B"
                                        << "B";
        QTest::newRow("empty metadata title") << "movie"
                                              << "A"
                                              << ""
                                              << "A";
        QTest::newRow("no metadata") << "movie"
                                     << "A" << QString() << "A";
        QTest::newRow("channel") << "live"
                                 << "Canal HD" << QString() << "Canal";
    }
    void pageTitle() {
        QFETCH(QString, type);
        QFETCH(QString, itemTitle);
        QFETCH(QString, detailTitle);
        QFETCH(QString, expected);
        CatalogDetailModel detail;
        detail.item.contentType = type;
        detail.item.title = itemTitle;
        if (!detailTitle.isNull()) {
            detail.detail = ContentDetailModel();
            detail.detail->title = detailTitle;
        }
        QCOMPARE(CatalogDetailViewState::pageTitleFor(detail), expected);
    }

    // A movie whose picked source is gone plays its first source.
    void missingMovieSourcePlaysTheFirst() {
        QQuickItem* page = openLoaded(kTwoSourceMovie);
        QVERIFY(page);
        auto* state = stateOf(page);
        const auto sources = state->selection()->sources();
        QCOMPARE(sources.size(), 2);
        CatalogSourceModel gone = sources.last();
        gone.id = 999999;
        state->selectMovieSource(QVariant::fromValue(gone));
        QCOMPARE(state->selection()->selectedMovieSourceId().value_or(0), 999999);
        QCOMPARE(state->preferredSource()->id, sources.first().id);
        QVERIFY(QMetaObject::invokeMethod(named(page, "detailPlayButton"), "clicked"));
        QTRY_COMPARE(m_playerCalls.size(), 1);
        QCOMPARE(m_playerCalls.first().source.id, sources.first().id);
        QCOMPARE(m_playerCalls.first().item.id, kTwoSourceMovie);
        finishPlayer(std::nullopt);
        // Picking the second source plays the second.
        state->selectMovieSource(QVariant::fromValue(sources.last()));
        QVERIFY(QMetaObject::invokeMethod(named(page, "detailPlayButton"), "clicked"));
        QTRY_COMPARE(m_playerCalls.size(), 2);
        QCOMPARE(m_playerCalls.last().source.id, sources.last().id);
        finishPlayer(progress(30, false));
        QCOMPARE(state->selection()->sources().last().progressPercent.value_or(0), 30.0);
        QCOMPARE(state->selection()->sources().first(), sources.first());
    }

    // The two-list series played through the stand-in player.
    void playbackReturn_data() {
        QTest::addColumn<int>("episode");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("noResult");
        QTest::addColumn<int>("preferredAfter");
        QTest::newRow("1:3 finished") << 3 << 100.0 << true << false << 4;
        // -1: the season's last episode.
        QTest::newRow("the last finished") << -1 << 100.0 << true << false << -1;
        QTest::newRow("1:3 at 40 %") << 3 << 40.0 << false << false << 3;
        QTest::newRow("no result") << 3 << 0.0 << false << true << 3;
    }
    void playbackReturn() {
        QFETCH(int, episode);
        QFETCH(double, percent);
        QFETCH(bool, completed);
        QFETCH(bool, noResult);
        QFETCH(int, preferredAfter);
        QQuickItem* page = openLoaded(devgw::DemoCatalog::kTwoListSeriesId);
        QVERIFY(page);
        auto* state = stateOf(page);
        const auto before = state->selection()->sources();
        qint64 last = 0;
        for (const auto& s : before) {
            last = std::max(last, s.seasonNumber == 1 ? s.episodeNumber.value_or(0) : 0);
        }
        QVERIFY(last > devgw::DemoCatalog::kSecondListEpisodes + 1);
        if (episode < 0) {
            episode = static_cast<int>(last);
            preferredAfter = episode;
        }
        const CatalogSourceModel played = episodeOf(state, 1, episode);
        state->playEpisode(QVariant::fromValue(played));
        QTRY_COMPARE(m_playerCalls.size(), 1);
        QCOMPARE(m_playerCalls.first().source.id, played.id);
        QCOMPARE(state->preferredSource()->episodeNumber.value_or(0), episode);
        finishPlayer(noResult ? std::nullopt
                              : std::optional<PlaybackProgressModel>(progress(percent, completed)));
        QTRY_COMPARE(state->preferredSource()->episodeNumber.value_or(0), preferredAfter);
        QCOMPARE(state->preferredSource()->seasonNumber.value_or(0), 1);
        if (noResult) {
            QCOMPARE(state->selection()->sources(), before);
            return;
        }
        // Every copy of the played episode, in both lists, shows the same state.
        const auto copies = sourcesOf(state, 1, episode);
        QCOMPARE(copies.size(), episode <= devgw::DemoCatalog::kSecondListEpisodes ? 2 : 1);
        for (const auto& copy : copies) {
            QCOMPARE(copy.isWatched, completed);
            QCOMPARE(copy.progressPercent.value_or(-1), percent);
            QCOMPARE(copy.positionSeconds.value_or(-1), 600);
            QCOMPARE(copy.lastPlayedAt.value_or(QString()), QStringLiteral("2026-12-01T20:00:00"));
        }
    }

    // Sources without numbers are told apart by id: the second extra plays and stays
    // the page's choice.
    void secondUnnumberedSourcePlaysItself() {
        QQuickItem* page = openLoaded(devgw::DemoCatalog::kTwoListSeriesId);
        QVERIFY(page);
        auto* state = stateOf(page);
        QList<CatalogSourceModel> loose;
        for (const auto& s : state->selection()->sources()) {
            if (!s.seasonNumber || !s.episodeNumber) {
                loose.append(s);
            }
        }
        QCOMPARE(loose.size(), 2);
        state->playEpisode(QVariant::fromValue(loose.last()));
        QTRY_COMPARE(m_playerCalls.size(), 1);
        QCOMPARE(m_playerCalls.first().source.id, loose.last().id);
        QCOMPARE(state->preferredSource()->id, loose.last().id);
        finishPlayer(progress(50, false));
        QCOMPARE(state->preferredSource()->id, loose.last().id);
        for (const auto& s : state->selection()->sources()) {
            if (s.id == loose.first().id) {
                QVERIFY(!s.progressPercent || *s.progressPercent == 0);
            }
            if (s.id == loose.last().id) {
                QCOMPARE(s.progressPercent.value_or(0), 50.0);
            }
        }
    }

    // A title that looks like markup is shown as written and fetches nothing it names.
    void markupTitleStaysText() {
        const QString marker =
            m_gateway->baseUrl() + QStringLiteral("/images/poster/77.jpg?from=markup");
        const QString title = QStringLiteral("<b>Negrito</b><img src=\"%1\">").arg(marker);
        devgw::Json dados = toJson(R"({"item": {"id": 1, "content_type": "movie"},
            "detail": {"title": ""}, "sources": [{"id": 5, "item_id": 1}]})");
        dados["item"]["title"] = title.toStdString();
        dados["item"]["poster_url"] =
            (m_gateway->baseUrl() + QStringLiteral("/images/poster/1.jpg")).toStdString();
        m_gateway->setOverride(kDetail, Override::success(dados));
        CatalogItemModel item = listed(1);
        item.title = title;
        QQuickItem* page = openLoaded(1);
        QVERIFY(page);
        QQuickItem* text = named(page, "detailTitle");
        QCOMPARE(text->property("text").toString(), title);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        // The real backdrop arrives; the address inside the title never is asked for.
        QTRY_COMPARE(named(page, "detailBackdrop")->property("phase").toString(),
                     QStringLiteral("ready"));
        for (const auto& request : m_gateway->requests()) {
            QVERIFY2(!request.path.contains(QStringLiteral("from=markup")) &&
                         !request.path.startsWith(QStringLiteral("/images/poster/77")),
                     qPrintable(request.path));
        }
    }

    // A poster on a file: address is never opened: the placeholder shows.
    void filePosterShowsThePlaceholder() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("poster.png"));
        QImage(8, 8, QImage::Format_RGB32).save(file);
        devgw::Json dados = toJson(R"({"item": {"id": 1, "content_type": "movie", "title": "F"},
            "sources": [{"id": 5, "item_id": 1}]})");
        dados["item"]["poster_url"] = QUrl::fromLocalFile(file).toString().toStdString();
        m_gateway->setOverride(kDetail, Override::success(dados));
        QQuickItem* page = openLoaded(1);
        QVERIFY(page);
        auto* state = stateOf(page);
        QCOMPARE(state->backdropUrl(), QUrl::fromLocalFile(file).toString());
        QQuickItem* backdrop = named(page, "detailBackdrop");
        QTRY_COMPARE(backdrop->property("phase").toString(), QStringLiteral("failed"));
        QVERIFY(named(backdrop, "posterPlaceholder")->property("active").toBool());
        QVERIFY(!named(backdrop, "posterImage")->isVisible());
    }
};

QTEST_MAIN(TestCatalogDetailView)
#include "tst_catalog_detail_view.moc"
