// The title page's panels, real QML offscreen against the development gateway: the source
// choosers, the hero's pills, labels and poster controls, the panel chosen by type, the
// refresh spinner, and the season and episode rows with their watched toggles.
#include <QFont>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_view_state.h"

using namespace corvane;
using namespace corvane::test;
using devgw::DemoCatalog;
using devgw::Json;

namespace {

// Endpoint names: the tests use them to set what the gateway answers, to count requests and to
// read back the bodies that were sent. A wrong name here would leave the real answer in place
// instead of the override.
const QString kDetail = QStringLiteral("player_catalog_detalhe");
const QString kFavorite = QStringLiteral("player_favorito_alternar");
const QString kWatched = QStringLiteral("player_watched_state_alternar");

// The cast gives null both when nothing is found and when the object found is not an item, so
// callers that dereference the result at once rely on the name being present.
QQuickItem* named(QObject* root, const QString& name) {
    return qobject_cast<QQuickItem*>(findByName(root, name));
}

// Every visible item under root with that objectName, in tree order.
QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name) {
    // The walk follows childItems(), the visual tree, so it reaches delegates that a row or a flow
    // creates. isVisible() is the effective state: an item inside a hidden parent is left out too.
    // A match comes before any matches nested inside it, and root itself is not considered.
    QList<QQuickItem*> out;
    if (!root) {
        return out;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            out.append(child);
        }
        out.append(allNamed(child, name));
    }
    return out;
}

// With an empty textName the items are the texts themselves. Otherwise the named child is read
// whether or not it is visible, so hidden fallbacks show up in the result. A missing child gives
// "?", which keeps the list as long as items and makes a comparison fail readably.
QStringList textsOf(const QList<QQuickItem*>& items, const QString& textName) {
    QStringList out;
    for (QQuickItem* item : items) {
        QQuickItem* text = textName.isEmpty() ? item : named(item, textName);
        out.append(text ? text->property("text").toString() : QStringLiteral("?"));
    }
    return out;
}

// One source of title 900 as the gateway would send it. Without extra it has no progress, season
// or watched fields, which is how the tests express "absent" as opposed to 0 or false.
Json source(qint64 id, const char* group, Json extra = Json::object()) {
    Json s = {{"id", id},
              {"item_id", 900},
              {"raw_title", "Fonte " + std::to_string(id)},
              {"group_title", group},
              {"stream_url", "http://127.0.0.1:1/s.mp4"},
              {"is_active", true}};
    // Extras are written over the defaults, so a test can replace a field as well as add one:
    // source(3, "Series | A", {{"raw_title", "Bastidores"}}) carries that title instead of "Fonte
    // 3".
    for (auto& [k, v] : extra.items()) {
        s[k] = v;
    }
    return s;
}

// The whole answer to kDetail for title 900, the id the tests then pass to openLoaded(). item and
// detail are separate objects that can both feed the hero, so a test chooses where a value such as
// release_year comes from.
Json detailBody(const char* type, Json sources, Json detail = Json::object(),
                Json seasons = Json::array(), Json item = Json::object()) {
    Json it = {{"id", 900}, {"content_type", type}, {"title", "Titulo de teste"}};
    for (auto& [k, v] : item.items()) {
        it[k] = v;
    }
    Json d = {{"title", "Titulo de teste"}};
    for (auto& [k, v] : detail.items()) {
        d[k] = v;
    }
    return {{"item", it}, {"detail", d}, {"sources", sources}, {"seasons", seasons}};
}

// The player's place where a test must see that nothing was played.
QCoro::Task<PlayerResult> noPlayer() {
    co_return PlayerResult{};
}

}  // namespace

// Drives the real page in a real window: most tests set the gateway's answers, open a title with
// openLoaded(), press items found by objectName, and then check the page's view state, its drawn
// items and the requests received. The waits matter, since loading, layout and animations all
// finish after the call that caused them.
class TestCatalogDetailPanels : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    // Members are destroyed in reverse order, so the window and the engine go before the gateway
    // and the directories they were used with. The gateway is replaced in init(); the engine is
    // set up once and serves all the tests.
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // A raw pointer because cleanup() deletes it. Null means that this test has no window yet,
    // which is how openLoaded() knows to call showHost().
    QQuickItem* m_host = nullptr;
    // Counts the points handed out by centreOf(); its parity picks the side, so it needs no reset
    // between tests.
    int m_clicks = 0;

    // Built on demand because the token belongs to the gateway of the current test, which init()
    // has just replaced.
    AuthSessionModel session() {
        AuthSessionModel s;
        s.accessToken = m_gateway->demoToken();
        s.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
        s.account.login = QStringLiteral("demo");
        return s;
    }

    // Needs a host: calling it before showHost() has succeeded dereferences null.
    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }

    // Makes a 1280 by 800 window with a navigator on a plain first page, so that a title opens on
    // top of something. Waiting for exposure is needed because a window that is not exposed draws
    // no frames, and settled() counts frames.
    bool showHost() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 800);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
        // Null when the component could not be made or its root is not an item; the test then
        // stops at its QVERIFY on the page.
        if (!m_host) {
            return false;
        }
        // This sets the visual parent and transfers no ownership, so deleting the window alone
        // would not be a substitute for the delete in cleanup().
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(1280, 800));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    static CatalogDetailViewState* stateOf(QQuickItem* page) {
        return page ? page->property("viewState").value<CatalogDetailViewState*>() : nullptr;
    }

    // Opens the title and waits until its hero is laid out at the window's size.
    QQuickItem* openLoaded(qint64 id, const QString& type = QStringLiteral("movie")) {
        // The host is made on the first call of a test. A second call pushes another page on the
        // same navigator, as unwatchClearsEveryCopy() does to load a title again.
        if (!m_host && !showHost()) {
            return nullptr;
        }
        CatalogItemModel item;
        item.id = id;
        item.title = QStringLiteral("Titulo");
        item.contentType = type;
        const int depth = navigator()->depth();
        (void)start(openCatalogDetail(*navigator(), session(), item));
        // Checked straight after start(), with no wait: the page has to be pushed before the
        // opening task first suspends. Without this, currentItem() would be the previous page and
        // the waits below would run against it.
        if (navigator()->depth() != depth + 1) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        // A loaded phase alone is not enough, as the items may not have been laid out yet. A width
        // above 0 and a top edge below 60 px in the window tell a placed button from one still at
        // its initial position.
        const bool ready = waitUntil([&] {
            QQuickItem* play = named(page, QStringLiteral("detailPlayButton"));
            return stateOf(page)->phase() == "loaded" && play && play->width() > 0 &&
                   play->mapToScene(QPointF(0, 0)).y() > 60;
        });
        // The order counts: first the data and the hero, then drawn frames, then the end of the
        // rows' animation. A failure of any step gives null, so QVERIFY(page) in a test covers
        // them all.
        return ready && settled() && rowsPositioned(page) ? page : nullptr;
    }

    // The page positions a series' rows on its episode once, with an animation of their
    // offset: a press lands where the cards are only once it has ended.
    bool rowsPositioned(QQuickItem* page) {
        // The test is whether an animation object exists under a list, not whether it is running,
        // so it relies on the animation being gone once it has ended. A page with no visible
        // sectionList passes at once.
        return waitUntil([&] {
            for (QQuickItem* list : allNamed(page, QStringLiteral("sectionList"))) {
                if (!list->findChildren<QPropertyAnimation*>().isEmpty()) {
                    return false;
                }
            }
            return true;
        });
    }

    // Waits for two more frames: the rows and wrapped tiles are laid out (polished) before
    // a frame is drawn, so positions read after that are where a click lands.
    bool settled() {
        // The spy is connected before the first update(), so that frame is counted. An idle window
        // draws nothing by itself, so the poll keeps asking for a frame until two have been
        // swapped.
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        return waitUntil([&] {
            if (frames.size() < 2) {
                m_window->update();
                return false;
            }
            return true;
        });
    }

    // Points alternate 4 px left and right of the centre: for a target centred at x = 400 they are
    // 396, then 404. Qt joins two presses into a double click only when they are close in time and
    // place, so successive presses on one target are kept 8 px apart.
    QPoint centreOf(QQuickItem* target) {
        const qreal side = (m_clicks++ % 2 == 0) ? -4 : 4;
        return target->mapToScene(QPointF(target->width() / 2 + side, target->height() / 2))
            .toPoint();
    }

    void hover(QQuickItem* target) { QTest::mouseMove(m_window.get(), centreOf(target)); }

    void click(QQuickItem* target) {
        // Computed once and used for both events: a second centreOf() call would switch sides, and
        // the press would land away from where the pointer was moved. The move comes first so that
        // hover handling sees the pointer before the press.
        const QPoint at = centreOf(target);
        QTest::mouseMove(m_window.get(), at);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Brings an item of the page's column into the window (within the scroll's bounds).
    void scrollInto(QQuickItem* page, QQuickItem* target) {
        // Positions are relative to the scroll's viewport, so top already includes the current
        // offset. A target at least 60 px below the upper edge and ending 20 px above the lower
        // one is left where it is.
        QQuickItem* scroll = named(page, QStringLiteral("detailScroll"));
        const qreal top = target->mapToItem(scroll, QPointF(0, 0)).y();
        if (top >= 60 && top + target->height() <= scroll->height() - 20) {
            return;
        }
        // Held at 0 for a page shorter than its viewport; a negative upper bound would break
        // std::clamp, which needs its bounds in order.
        const qreal max =
            std::max<qreal>(0, scroll->property("contentHeight").toReal() - scroll->height());
        // Aims to put the target 160 px below the upper edge. With contentY 0 and top 900 that is
        // 740; if the page can scroll only to 600, the clamp gives 600 and the target ends up at
        // 300 instead.
        const qreal y = scroll->property("contentY").toReal() + top - 160;
        scroll->setProperty("contentY", std::clamp<qreal>(y, 0, max));
        // The new offset moves the items, but layout that depends on it is done at the next frame,
        // so callers can press as soon as this returns.
        settled();
    }

private Q_SLOTS:
    void initTestCase() { startScreenTests(m_gateway, m_engine, "tst_catalog_detail_panels"); }

    // A fresh gateway gives each test its own request counts and overrides, which is what lets
    // them compare against exact numbers. The assignment destroys the previous gateway before
    // useAsGateway() is called on the new one.
    void init() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        startScreenCase(*m_gateway, m_dirs);
    }

    // Qt Test runs this after a failed test as well. The host goes before the window that shows
    // it, and the delete is harmless when the test stopped before making one. Setting m_host to
    // null makes the next openLoaded() build a new host.
    void cleanup() {
        delete m_host;
        m_host = nullptr;
        m_window.reset();
    }

    // Twelve sources give ten tiles, one at 40 %; a tap selects, also on the selected one.
    void movieWithTwelveSources() {
        QQuickItem* page = openLoaded(DemoCatalog::kManySourcesMovieId);
        QVERIFY(page);
        auto* state = stateOf(page);
        QCOMPARE(state->selection()->sources().size(), DemoCatalog::kManySourcesMovieSources);
        QQuickItem* chooser = named(page, "movieSourceSelector");
        QVERIFY(chooser && chooser->isVisible());
        // The state above holds all the sources while the chooser draws ten, so the limit belongs
        // to the chooser and not to the data.
        QTRY_COMPARE(allNamed(chooser, "sourceOptionTile").size(), 10);
        const QList<QQuickItem*> tiles = allNamed(chooser, "sourceOptionTile");
        // Hidden subtitles are skipped by allNamed(), so a list with one text also says that the
        // nine other tiles show none.
        const QStringList subtitles = textsOf(allNamed(chooser, "sourceTileSubtitle"), {});
        QCOMPARE(subtitles, QStringList{"40% assistido"});
        QVERIFY(chooser->width() <= 860);
        QVERIFY(named(chooser, "movieSourceTiles")->width() <= 760);
        for (QQuickItem* tile : tiles) {
            QVERIFY2(tile->width() >= 174 && tile->width() <= 260,
                     qPrintable(QString::number(tile->width())));
        }
        // The most played source is where the page starts.
        const qint64 third = state->selection()->sources()[2].id;
        // Source and tile are both taken at index 2: the tiles keep the order of the sources, and
        // the tests below use the same pairing at index 5.
        QCOMPARE(state->selection()->selectedMovieSourceId(), std::optional<qint64>(third));
        QVERIFY(tiles[2]->property("selected").toBool());
        QCOMPARE(named(page, "detailPlayButton")->property("text").toString(),
                 QStringLiteral("Continuar assistindo"));
        scrollInto(page, tiles[5]);
        click(tiles[5]);
        const qint64 sixth = state->selection()->sources()[5].id;
        QTRY_COMPARE(state->selection()->selectedMovieSourceId(), std::optional<qint64>(sixth));
        // Looked up again instead of using tiles[5], because the tiles are made anew for a changed
        // selection and the old pointers may no longer be valid.
        QTRY_VERIFY(allNamed(chooser, "sourceOptionTile")[5]->property("selected").toBool());
        // The label follows the selected source, not the title: the third source offers a resume
        // and the sixth does not.
        QCOMPARE(named(page, "detailPlayButton")->property("text").toString(),
                 QStringLiteral("Assistir agora"));
        // The tiles are made again for the new selection and placed by the flow at the next
        // frame: a press lands on them once it is drawn, as a user's does.
        settled();
        // Pressing the tile that is already selected must not clear the selection. The checks need
        // no wait, as the press is delivered before click() returns.
        click(allNamed(chooser, "sourceOptionTile")[5]);
        QCOMPARE(state->selection()->selectedMovieSourceId(), std::optional<qint64>(sixth));
        QVERIFY(state->selection()->movieSourcePicked());
    }

    // Nine lists give eight tiles: by count, ties in the order of their first source.
    void seriesInNineLists() {
        QQuickItem* page = openLoaded(DemoCatalog::kManyListsSeriesId, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* chooser = named(page, "seriesSourceAvailability");
        QVERIFY(chooser && chooser->isVisible());
        QVERIFY(!named(page, "movieSourceSelector")->isVisible());
        QTRY_COMPARE(allNamed(chooser, "sourceOptionTile").size(), 8);
        const QStringList titles =
            textsOf(allNamed(chooser, "sourceOptionTile"), QStringLiteral("sourceTileTitle"));
        const QString base = QStringLiteral("Os Guardioes do Sal");
        // Traced by count: C with 3 comes first, then B and D tied at 2 in the order of their
        // first source, then E with 1. The leading tile is the title's own name and is checked by
        // its start alone, without fixing its count.
        QCOMPARE(titles.mid(1, 4),
                 (QStringList{"Lista C (3)", "Lista B (2)", "Lista D (2)", "Lista E (1)"}));
        QVERIFY(titles.first().startsWith(base + " ("));
        // The ninth list is the one left out by the limit of eight.
        QVERIFY(!titles.join("|").contains("Lista I"));
        QVERIFY(allNamed(chooser, "sourceTileSubtitle").isEmpty());
        QVERIFY(named(chooser, "seriesSourceTiles")->width() <= 700);
        // Index 1 is "Lista C" by the order checked above. The selection is then known by the bare
        // list name, without the count the tile shows.
        click(allNamed(chooser, "sourceOptionTile")[1]);
        QTRY_COMPARE(state->selection()->selectedSourceLabel().value_or(QString()),
                     QStringLiteral("Lista C"));
        // The episode row is the label's: its three episodes.
        // The episode row takes the label's copy of each episode it holds.
        QTRY_COMPARE(state->episodeCards()
                         .value(0)
                         .toMap()["source"]
                         .value<CatalogSourceModel>()
                         .groupTitle.value_or(""),
                     QStringLiteral("Series | ") + QStringLiteral("Lista C"));
        // Choosing a list whose tile counts 3 leaves the row at 18 cards: the choice changes which
        // copy a card carries, not which episodes are shown.
        QCOMPARE(state->episodeCards().size(), 18);
        // Its last season has no name.
        QQuickItem* seasons = named(page, "seasonCarousel");
        QTRY_COMPARE(textsOf(allNamed(seasons, "seasonName"), {}).last(),
                     QStringLiteral("Temporada 3"));
    }

    // Subtitles of the tiles, and a group title in markup shown as written.
    void tileSubtitlesAndMarkup() {
        // The four sources separate a progress that is present but 0, a watched flag that takes
        // precedence over 40 %, no progress at all, and a group title containing markup.
        const Json sources = Json::array(
            {source(1, "Filmes | Zero", {{"progress_percent", 0}}),
             source(2, "Filmes | Visto", {{"progress_percent", 40}, {"is_watched", true}}),
             source(3, "Filmes | Nada"),
             source(4, "<b>Negrito</b><img src=\"http://127.0.0.1:1/x.png\">")});
        m_gateway->setOverride(kDetail, Override::success(detailBody("movie", sources)));
        QQuickItem* page = openLoaded(900);
        QVERIFY(page);
        QQuickItem* chooser = named(page, "movieSourceSelector");
        QList<QQuickItem*> tiles;
        // The assignment is inside the polled expression, so tiles ends up holding the items from
        // the attempt that succeeded.
        QTRY_COMPARE((tiles = allNamed(chooser, "sourceOptionTile")).size(), 4);
        // textsOf() reads hidden subtitles too, so the comparison stops after the first two tiles
        // and the third is checked by its visibility.
        QCOMPARE(textsOf(tiles, "sourceTileSubtitle").mid(0, 2),
                 (QStringList{"0% assistido", "Assistido"}));
        // The two negations cancel out: the subtitle for 0 % has to be visible, since 0 is a value
        // and not a missing one.
        QVERIFY(!named(tiles[0], "sourceTileSubtitle")->isVisible() == false);
        QVERIFY(!named(tiles[2], "sourceTileSubtitle")->isVisible());
        QVERIFY(named(tiles[1], "sourceTileWatched")->isVisible());
        QVERIFY(!named(tiles[0], "sourceTileWatched")->isVisible());
        QQuickItem* markup = named(tiles[3], "sourceTileTitle");
        QCOMPARE(markup->property("text").toString(),
                 QStringLiteral("<b>Negrito</b><img src=\"http://127.0.0.1:1/x.png\">"));
        // The text property returns the string as it was set even when it is rendered as rich
        // text, so the format has to be checked as well. With Qt's automatic format the tags could
        // be interpreted and the image requested.
        QCOMPARE(markup->property("textFormat").toInt(), int(Qt::PlainText));
        scrollInto(page, tiles[3]);
        hover(tiles[3]);
        QQuickItem* tip = nullptr;
        // The tooltip is searched from the window's content item, as it need not be inside the
        // page. It appears some time after the hover; until then value(0) gives null and the poll
        // goes on.
        QTRY_VERIFY((tip = allNamed(m_window->contentItem(), "appToolTipText").value(0)));
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Selecionar fonte"));
        QCOMPARE(tip->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void pills_data() {
        // JSON travels as text in the table and is parsed in pills(). The two columns fill the
        // detail and item objects of the same answer.
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("expected");
        // A runtime of 0 still gives a pill, "0 min", while an empty certification gives none. The
        // year leads although it is written last in the JSON.
        QTest::newRow("runtime 0, empty certification")
            << QByteArray(R"({"runtime": 0, "certification": "", "release_year": 2020})")
            << QByteArray("{}") << QStringList{"2020", "0 min"};
        // The rating is rounded to one decimal, so 8.46 becomes "8.5" and the whole number 7 below
        // becomes "7.0". Here the year comes from the item and not from the detail, and it still
        // leads.
        QTest::newRow("8.46") << QByteArray(R"({"certification": "14"})")
                              << QByteArray(R"({"tmdb_rating": 8.46, "release_year": 1999})")
                              << QStringList{"1999", "14", "8.5"};
        QTest::newRow("7") << QByteArray("{}") << QByteArray(R"({"tmdb_rating": 7})")
                           << QStringList{"7.0"};
    }
    void pills() {
        QFETCH(QByteArray, detail);
        QFETCH(QByteArray, item);
        QFETCH(QStringList, expected);
        // Set before the page is opened, because opening is what sends the request.
        m_gateway->setOverride(
            kDetail, Override::success(detailBody("movie", Json::array({source(1, "Filmes | A")}),
                                                  Json::parse(detail.toStdString()), Json::array(),
                                                  Json::parse(item.toStdString()))));
        QQuickItem* page = openLoaded(900);
        QVERIFY(page);
        QQuickItem* pills = named(page, "heroPills");
        // Hidden pills are skipped, so a value with no text passes whether its pill is missing or
        // just not visible.
        QTRY_COMPARE(textsOf(allNamed(pills, "metaPillValue"), {}), expected);
    }

    void playLabels_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("label");
        // The two first rows pin the limit: a position of 5 s still counts as not started, and 6 s
        // is offered as a resume. In the rows after them, a watched flag or a live channel takes
        // away the resume even at 600 s.
        QTest::newRow("5 s") << QByteArray("movie") << QByteArray(R"({"position_seconds": 5})")
                             << "Assistir agora";
        QTest::newRow("6 s") << QByteArray("movie") << QByteArray(R"({"position_seconds": 6})")
                             << "Continuar assistindo";
        QTest::newRow("watched") << QByteArray("movie")
                                 << QByteArray(R"({"position_seconds": 600, "is_watched": true})")
                                 << "Assistir agora";
        QTest::newRow("channel") << QByteArray("live") << QByteArray(R"({"position_seconds": 600})")
                                 << "Assistir canal";
        QTest::newRow("series") << QByteArray("series")
                                << QByteArray(R"({"season_number": 1, "episode_number": 1})")
                                << "Assistir episodio";
    }
    void playLabels() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, extra);
        QFETCH(QString, label);
        // The extra fields go to the single source, which is therefore the selected one, so the
        // label depends on the type and on that source alone.
        m_gateway->setOverride(
            kDetail,
            Override::success(detailBody(
                type.constData(),
                Json::array({source(1, "Filmes | A", Json::parse(extra.toStdString()))}))));
        QQuickItem* page = openLoaded(900, QString::fromLatin1(type));
        QVERIFY(page);
        QCOMPARE(named(page, "detailPlayButton")->property("text").toString(), label);
        QVERIFY(named(page, "detailPlayButton")->isEnabled());
        // Drawn as written, not in the style's capitals.
        QQuickItem* drawn = named(named(page, "detailPlayButton"), "appButtonLabel");
        QVERIFY(drawn);
        QCOMPARE(drawn->property("text").toString(), label);
        QCOMPARE(drawn->property("font").value<QFont>().capitalization(), QFont::MixedCase);
        // A channel has no play overlay and no watched check; others have both.
        const bool live = type == "live";
        QCOMPARE(named(page, "heroPosterFrame")->property("hasPlay").toBool(), !live);
        QCOMPARE(named(page, "detailWatchedButton")->isVisible(), !live);
        QCOMPARE(named(page, "heroTypeLabel")->property("text").toString(),
                 QString(live               ? "TV ao vivo"
                         : type == "series" ? "Serie"
                                            : "Filme"));
    }

    // Two quick presses of the star with a slow answer send one change; a failed change
    // leaves the star as it was and usable again.
    void starPressedTwice() {
        QQuickItem* page = openLoaded(1);
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* star = named(page, "detailFavoriteButton");
        // A held answer keeps the change in flight until releaseHeld(), which gives the second
        // press a time when it certainly falls within the first change.
        Override held = Override::heldBack();
        m_gateway->setOverrideOnce(kFavorite, held);
        click(star);
        click(star);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(!star->isEnabled());
        m_gateway->releaseHeld();
        QTRY_VERIFY(state->favorite());
        QTRY_VERIFY(star->isEnabled());
        // Counted after the answer has been handled and the star is enabled again, so a second
        // request caused by the other press would have had its chance to show.
        QCOMPARE(m_gateway->count(kFavorite), 1);
        QCOMPARE(star->property("favorite").toBool(), true);
        // Waits until the star is fully opaque again before the next press.
        QTRY_COMPARE(star->opacity(), 1.0);

        m_gateway->setOverrideOnce(kFavorite, Override::error(QStringLiteral("Falhou")));
        click(star);
        // The request is awaited first, then the star's return to enabled. The favourite was
        // already true before the press, so checking it earlier would pass without the refusal
        // having been handled.
        QTRY_COMPARE(m_gateway->count(kFavorite), 2);
        QTRY_VERIFY(star->isEnabled());
        QVERIFY(state->favorite());
        QVERIFY(star->property("favorite").toBool());
        // The failing answer was set for one request, so this press gets the gateway's normal
        // answer and turns the favourite off, which shows that the star still works after a
        // failure.
        click(star);
        QTRY_COMPARE(m_gateway->count(kFavorite), 3);
        QTRY_VERIFY(!state->favorite());
    }

    // No sources: play disabled, no chooser and no overlay; the check still sends true and
    // stays unwatched, as watched comes from the sources.
    void movieWithoutSources() {
        m_gateway->setOverride(kDetail, Override::success(detailBody("movie", Json::array())));
        m_gateway->setOverride(kWatched, Override::success(Json::object()));
        // Clicked only once the page has laid out its hero: before that the check is not yet
        // where it will be drawn.
        QQuickItem* page = openLoaded(900);
        QVERIFY(page);
        QQuickItem* play = named(page, "detailPlayButton");
        QVERIFY(!play->isEnabled());
        QVERIFY(!named(page, "movieSourceSelector")->isVisible());
        QVERIFY(!named(page, "heroPosterFrame")->property("hasPlay").toBool());
        QQuickItem* check = named(page, "detailWatchedButton");
        QVERIFY(check->isVisible());
        QVERIFY(!check->property("watched").toBool());
        click(check);
        QTRY_COMPARE(m_gateway->count(kWatched), 1);
        const Json sent = m_gateway->requests(kWatched).last().json;
        QVERIFY(sent["watched"].get<bool>());
        // The busy flag has to clear before the check is read again: it was unwatched before the
        // press too, so an earlier look would say nothing about the answer.
        QTRY_VERIFY(!stateOf(page)->posterWatchedBusy());
        QVERIFY(!check->property("watched").toBool());
    }

    // Any other type is shown with the movie panel, without a watched check.
    void unknownTypeGetsTheMoviePanel() {
        m_gateway->setOverride(
            kDetail,
            Override::success(detailBody("documentary", Json::array({source(1, "Filmes | A")}))));
        QQuickItem* page = openLoaded(900, "documentary");
        QVERIFY(page);
        // The panel and the type label fall back to the movie's, but the watched check does not,
        // so an unknown type is not treated as a movie throughout. Code that depends on the real
        // type must not read panelKind() for it.
        QCOMPARE(stateOf(page)->panelKind(), QStringLiteral("movie"));
        QVERIFY(!named(page, "detailWatchedButton")->isVisible());
        QVERIFY(named(page, "movieSourceSelector")->isVisible());
        QVERIFY(!named(page, "seriesSections")->isVisible());
        QCOMPARE(named(page, "heroTypeLabel")->property("text").toString(),
                 QStringLiteral("Filme"));
        QCOMPARE(named(page, "detailPlayButton")->property("text").toString(),
                 QStringLiteral("Assistir agora"));
    }

    // The spinner shows while the page fetches the title again for its enrichment.
    void spinnerFollowsRefreshing() {
        // The eighth movie's pictures and people are still being completed.
        const qint64 enriching = 8;
        QQuickItem* page = openLoaded(enriching);
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* spinner = named(page, "subtleRefreshingIndicator");
        QVERIFY(!spinner->isVisible());
        // Set after the page has loaded, so that the first fetch is answered normally and the one
        // held is the page's own repeat. Holding it keeps the refreshing state long enough to be
        // observed.
        m_gateway->setOverrideOnce(kDetail, Override::heldBack());
        // The page decides when to ask again, which may take longer than the usual five seconds of
        // QTRY.
        QTRY_VERIFY_WITH_TIMEOUT(m_gateway->heldCount() == 1, 30000);
        QTRY_VERIFY(state->refreshing());
        QTRY_VERIFY(spinner->isVisible());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!state->refreshing());
        QTRY_VERIFY(!spinner->isVisible());
    }

    // Rows: the season row of three has no arrows, the episode row of more shows them
    // while hovered; an arrow at the end stays there.
    void rowArrows() {
        QQuickItem* page = openLoaded(DemoCatalog::kManyListsSeriesId, "series");
        QVERIFY(page);
        QQuickItem* seasons = named(page, "seasonCarousel");
        QQuickItem* episodes = named(page, "episodeCarousel");
        QTRY_COMPARE(seasons->property("count").toInt(), 3);
        QVERIFY(episodes->property("count").toInt() > 3);
        scrollInto(page, seasons);
        QQuickItem* seasonRow = named(seasons, "sectionRow");
        hover(seasonRow);
        QTRY_VERIFY(seasons->property("hovered").toBool());
        QVERIFY(!named(seasons, "sectionArrowRight")->property("shown").toBool());
        QQuickItem* episodeRow = named(episodes, "sectionRow");
        // The pointer leaves the rows first: with the people and similar rows below, the
        // scroll can bring the episode row under where the pointer was.
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 4, 4));
        // Waits until the season row has seen the pointer leave, so that no old hover state is
        // carried into the checks on the episode row.
        QTRY_VERIFY(!seasons->property("hovered").toBool());
        scrollInto(page, episodeRow);
        QQuickItem* right = named(episodes, "sectionArrowRight");
        QVERIFY(!right->property("shown").toBool());
        hover(episodeRow);
        QTRY_VERIFY(right->property("shown").toBool());
        QTRY_VERIFY(named(episodes, "sectionArrowLeft")->property("shown").toBool());
        QQuickItem* list = named(episodes, "sectionList");
        // One press moves the row by its visible width, within 0 and max. With a width of 1000 and
        // contents of 3000, max is 2000: right from 0 goes to 1000, right from 2000 stays, and
        // left from 2000 goes back to 1000.
        const qreal width = list->width();
        const qreal max = list->property("contentWidth").toReal() - width;
        // Makes sure that the row has a real distance to travel; with almost none, a press that
        // did nothing would be hard to tell from one that worked.
        QVERIFY(max > width / 2);
        list->setProperty("contentX", 0);
        // Faded in: a hidden arrow lets the pointer through.
        QTRY_COMPARE(right->opacity(), 1.0);
        click(right);

        QTRY_COMPARE(list->property("contentX").toReal(), std::min(width, max));
        list->setProperty("contentX", max);
        click(right);
        QTRY_VERIFY(!list->property("moving").toBool());
        QCOMPARE(list->property("contentX").toReal(), max);
        click(named(episodes, "sectionArrowLeft"));
        QTRY_COMPARE(list->property("contentX").toReal(), std::max<qreal>(0, max - width));
    }

    // Season and episode texts with their fallbacks; the episode toggle's body.
    void seasonAndEpisodeCards() {
        // The first source has all the optional texts, the second has large numbers and is watched
        // with 80 % progress, and the third has no numbers at all, so its card must fall back to
        // the raw title.
        const Json sources = Json::array({source(1, "Series | A",
                                                 {{"season_number", 1},
                                                  {"episode_number", 3},
                                                  {"tmdb_rating", 8.46},
                                                  {"episode_title", "Capitulo"},
                                                  {"progress_percent", 50}}),
                                          source(2, "Series | A",
                                                 {{"season_number", 10},
                                                  {"episode_number", 105},
                                                  {"is_watched", true},
                                                  {"progress_percent", 80}}),
                                          source(3, "Series | A", {{"raw_title", "Bastidores"}})});
        // The seasons do not match the sources on purpose of the check below: season 4 has no
        // source and season 10 has no entry here. The row shows the entries given, and the "1
        // episodios" of season 1 is counted from the sources, as both episodes arrays are empty.
        const Json seasons = Json::array(
            {{{"season_number", 1}, {"name", nullptr}, {"episodes", Json::array()}},
             {{"season_number", 4}, {"name", "Especial"}, {"episodes", Json::array()}}});
        m_gateway->setOverride(
            kDetail, Override::success(detailBody("series", sources, Json::object(), seasons)));
        m_gateway->setOverride(kWatched, Override::success(Json::object()));
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        QQuickItem* seasonRow = named(page, "seasonCarousel");
        QTRY_COMPARE(textsOf(allNamed(seasonRow, "seasonName"), {}),
                     (QStringList{"Temporada 1", "Especial"}));
        QCOMPARE(textsOf(allNamed(seasonRow, "seasonCount"), {}),
                 (QStringList{"1 episodios", "0 episodios"}));
        QQuickItem* episodeRow = named(page, "episodeCarousel");
        QList<QQuickItem*> cards;
        QTRY_COMPARE((cards = allNamed(episodeRow, "episodeCard")).size(), 3);
        // Unnumbered first (as season 0), then T01 E03 and T10 E105.
        QCOMPARE(textsOf(cards, "episodeLabel"),
                 (QStringList{"Bastidores", "T01 E03", "T10 E105"}));
        // Without an episode title the subtitle is the group title, as on the first and last
        // cards.
        QCOMPARE(textsOf(cards, "episodeSubtitle"),
                 (QStringList{"Series | A", "Capitulo", "Series | A"}));
        QCOMPARE(named(cards[1], "episodeRating")->property("text").toString(),
                 QStringLiteral("8.5"));
        QVERIFY(!named(cards[0], "episodeRating")->isVisible());
        QVERIFY(named(cards[1], "episodeProgress")->isVisible());
        // The watched flag hides the bar even though the source still reports 80 %.
        QVERIFY(!named(cards[2], "episodeProgress")->isVisible());

        scrollInto(page, cards[1]);
        QQuickItem* toggle = named(cards[1], "episodeWatchedButton");
        click(toggle);
        QTRY_COMPARE(m_gateway->count(kWatched), 1);
        const Json body = m_gateway->requests(kWatched).last().json;
        QStringList keys;
        for (auto& [k, v] : body.items()) {
            keys.append(QString::fromStdString(k));
        }
        // The comparison covers the order of the keys as well as their names, so a field added or
        // moved in the request body fails here.
        QCOMPARE(keys, (QStringList{"endpoint", "item_id", "watched", "source_id"}));
        QCOMPARE(body["source_id"].get<qint64>(), 1);
        QVERIFY(body["watched"].get<bool>());
        // The answer to the change is an empty object and the overridden detail still says
        // unwatched, so the new mark can come only from the page's own state.
        QTRY_VERIFY(toggle->property("watched").toBool());
        QTRY_VERIFY(toggle->isEnabled());
    }

    // A second press on a card's check while its change runs falls on a disabled button:
    // it neither plays the episode nor picks the season.
    void aBusyCheckKeepsItsPress_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("check");
        // Both targets are away from the preferred source, T01 E01. A press that leaked through to
        // the season card would make season 2 preferred, and one that leaked to the episode card
        // would open the player, so either shows up in the checks.
        QTest::newRow("episode") << "episodeCarousel"
                                 << "episodeCard"
                                 << "episodeLabel"
                                 << "T01 E02"
                                 << "episodeWatchedButton";
        QTest::newRow("season") << "seasonCarousel"
                                << "seasonCard"
                                << "seasonName"
                                << "Temporada 2"
                                << "seasonWatchedButton";
    }
    void aBusyCheckKeepsItsPress() {
        QFETCH(QString, row);
        QFETCH(QString, card);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, check);
        const Json sources =
            Json::array({source(1, "Series | A", {{"season_number", 1}, {"episode_number", 1}}),
                         source(2, "Series | A", {{"season_number", 1}, {"episode_number", 2}}),
                         source(3, "Series | A", {{"season_number", 2}, {"episode_number", 1}})});
        const Json seasons = Json::array(
            {{{"season_number", 1}, {"name", nullptr}}, {{"season_number", 2}, {"name", nullptr}}});
        m_gateway->setOverride(
            kDetail, Override::success(detailBody("series", sources, Json::object(), seasons)));
        // Set for all requests and not just the next one, so a second change sent by mistake would
        // be held and counted too.
        Override held = Override::success(Json::object());
        held.held = true;
        m_gateway->setOverride(kWatched, held);
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        int plays = 0;
        // Replaces the player with a counter, so that a press reaching the card is recorded
        // without a player page being opened.
        state->setPlayerOpener([&plays](Navigator&, CatalogItemModel, CatalogSourceModel) {
            ++plays;
            return noPlayer();
        });
        QCOMPARE(state->preferredSource()->id, 1);
        const int depth = navigator()->depth();
        QQuickItem* target = nullptr;
        // Searches afresh on each attempt, since the cards may not exist yet, and leaves the match
        // in target for the steps after the poll.
        auto find = [&] {
            for (QQuickItem* c : allNamed(named(page, row), card)) {
                if (named(c, text)->property("text").toString() == label) {
                    target = c;
                }
            }
            return target != nullptr;
        };
        QTRY_VERIFY(find());
        scrollInto(page, target);
        QQuickItem* button = named(target, check);
        click(button);
        // One held request proves that the change has reached the gateway and is still unanswered,
        // which is the state the second press needs.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QTRY_VERIFY(!button->isEnabled());
        // A disabled item in Qt Quick takes no mouse press, so without something else to stop it
        // the press would go to the card underneath.
        click(button);
        QCOMPARE(plays, 0);
        QCOMPARE(state->preferredSource()->id, 1);
        // Cleared before the release, so that any later request would get the gateway's normal
        // answer instead of being held.
        m_gateway->clearOverride(kWatched);
        m_gateway->releaseHeld();
        QTRY_VERIFY(button->isEnabled());
        // Checked again once the button is enabled, to catch a request, a playback or a page
        // change that was delayed until the first change had ended.
        QCOMPARE(m_gateway->count(kWatched), 1);
        QCOMPARE(plays, 0);
        QCOMPARE(navigator()->depth(), depth);
    }

    // A tapped season moves the episode row to its episode; the seasons row stays put.
    void seasonTapLeavesTheSeasonsRow() {
        Json sources = Json::array();
        Json seasons = Json::array();
        // One episode for each of ten seasons puts the episode of season n at index n - 1 of its
        // row, which makes the expected offset easy to work out.
        for (int season = 1; season <= 10; ++season) {
            sources.push_back(
                source(season, "Series | A", {{"season_number", season}, {"episode_number", 1}}));
            seasons.push_back({{"season_number", season}, {"name", nullptr}});
        }
        m_gateway->setOverride(
            kDetail, Override::success(detailBody("series", sources, Json::object(), seasons)));
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* seasonRow = named(page, "seasonCarousel");
        QQuickItem* seasonList = named(seasonRow, "sectionList");
        QQuickItem* episodeList = named(named(page, "episodeCarousel"), "sectionList");
        scrollInto(page, seasonRow);
        const qreal seasonMax = seasonList->property("contentWidth").toReal() - seasonList->width();
        // The season row must have room to scroll; otherwise its offset would stay at 0 whatever
        // the tap did.
        QVERIFY(seasonMax > 400);
        QCOMPARE(seasonList->property("contentX").toReal(), 0.0);
        QList<QQuickItem*> cards;
        // Four cards are enough for the tap, and the row need not have created all ten.
        QTRY_VERIFY((cards = allNamed(seasonRow, "seasonCard")).size() >= 4);
        QQuickItem* fourth = cards[3];
        QCOMPARE(named(fourth, "seasonName")->property("text").toString(),
                 QStringLiteral("Temporada 4"));
        click(fourth);
        QTRY_COMPARE(state->preferredSource()->seasonNumber, std::optional<qint64>(4));
        const qreal episodeMax =
            episodeList->property("contentWidth").toReal() - episodeList->width();
        // The fourth card starts after three cards of 228 px each, at 684, unless the row ends
        // sooner and its last offset is the smaller value.
        QTRY_COMPARE(episodeList->property("contentX").toReal(), std::min(3 * 228.0, episodeMax));
        QVERIFY(rowsPositioned(page));
        // The frame after the change, when a positioning would have started, has passed.
        QVERIFY(settled());
        // Asked a second time because an animation that starts only at the next frame would have
        // been missed by the first check.
        QVERIFY(rowsPositioned(page));
        QCOMPARE(seasonList->property("contentX").toReal(), 0.0);
        QVERIFY(state->seasonCards().value(3).toMap()["selected"].toBool());
    }

    // An episode finished at 92 % and un-watched on its card starts over: the hero offers
    // no resume and the player is not sent to the old position.
    void unwatchedEpisodeStartsOver() {
        // The position agrees with the percentage: 1380 of 1500 seconds is 92 %. All of the fields
        // that say "finished" are set, so clearing the flag alone would leave the old position
        // behind.
        const Json sources = Json::array({source(1, "Series | A",
                                                 {{"season_number", 1},
                                                  {"episode_number", 1},
                                                  {"is_watched", true},
                                                  {"progress_percent", 92},
                                                  {"position_seconds", 1380},
                                                  {"duration_seconds", 1500},
                                                  {"completed_at", "2026-01-02T10:00:00"}})});
        m_gateway->setOverride(kDetail, Override::success(detailBody("series", sources)));
        m_gateway->setOverride(kWatched, Override::success(Json::object()));
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        QQuickItem* play = named(page, "detailPlayButton");
        QCOMPARE(play->property("text").toString(), QStringLiteral("Assistir episodio"));
        QList<QQuickItem*> cards;
        QTRY_COMPARE((cards = allNamed(named(page, "episodeCarousel"), "episodeCard")).size(), 1);
        QQuickItem* toggle = named(cards[0], "episodeWatchedButton");
        QVERIFY(toggle->property("watched").toBool());
        scrollInto(page, cards[0]);
        click(toggle);
        QTRY_COMPARE(m_gateway->count(kWatched), 1);
        QTRY_VERIFY(!toggle->property("watched").toBool());
        const CatalogSourceModel after = state->selection()->sources().value(0);
        // The values must be present and equal to 0; an optional left empty does not compare
        // equal. The same goes for value_or(-1) below, where a missing position would read as -1.
        QCOMPARE(after.positionSeconds, std::optional<qint64>(0));
        QCOMPARE(after.progressPercent, std::optional<double>(0));
        QCOMPARE(play->property("text").toString(), QStringLiteral("Assistir episodio"));
        QVERIFY(state->preferredSource()->positionSeconds.value_or(-1) == 0);
    }

    // An episode watched only in another list: un-watching it clears every copy, and it
    // stays unwatched when the page loads again.
    void unwatchClearsEveryCopy() {
        QQuickItem* page = openLoaded(DemoCatalog::kTwoListSeriesId, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        QVERIFY(!state->selection()->selectedSourceLabel().value_or("").contains("Legendado"));
        QQuickItem* episodes = named(page, "episodeCarousel");
        // The list's two extras have no numbers and come first.
        QQuickItem* first = nullptr;
        QTRY_VERIFY((first = allNamed(episodes, "episodeCard").value(2)) != nullptr);
        QCOMPARE(named(first, "episodeLabel")->property("text").toString(),
                 QStringLiteral("T01 E01"));
        QQuickItem* toggle = named(first, "episodeWatchedButton");
        QVERIFY(toggle->property("watched").toBool());
        // Finds the copy of T01 E01 that carries the watched flag. It belongs to a list that is
        // not selected, so its id differs from that of the source on the card.
        qint64 watchedCopy = 0;
        for (const auto& s : state->selection()->sources()) {
            if (s.seasonNumber == 1 && s.episodeNumber == 1 && s.isWatched) {
                watchedCopy = s.id;
            }
        }
        QVERIFY(watchedCopy != 0);
        // The check is watched although the card's own source is another copy. The request below
        // must therefore name the watched copy, not the one on the card.
        QVERIFY(watchedCopy != first->property("card").toMap()["id"].toLongLong());
        // The row was positioned on the next episode to watch; back to its start.
        named(episodes, "sectionList")->setProperty("contentX", 0);
        scrollInto(page, first);
        settled();
        click(toggle);
        // One watched copy gives one request; copies that are already unwatched are not sent.
        QTRY_COMPARE(m_gateway->count(kWatched), 1);
        QCOMPARE(m_gateway->requests(kWatched).last().json["source_id"].get<qint64>(), watchedCopy);
        QVERIFY(!m_gateway->requests(kWatched).last().json["watched"].get<bool>());
        QTRY_VERIFY(!toggle->property("watched").toBool());
        QTRY_VERIFY(toggle->isEnabled());

        // No override is set in this test, so the second load reads what the gateway kept from the
        // change. The new page is pushed above the first, which is still alive, hence the
        // comparison with page.
        QQuickItem* again = openLoaded(DemoCatalog::kTwoListSeriesId, "series");
        QVERIFY(again && again != page);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = allNamed(named(again, "episodeCarousel"), "episodeCard").value(2)));
        QCOMPARE(named(card, "episodeLabel")->property("text").toString(),
                 QStringLiteral("T01 E01"));
        QVERIFY(!named(card, "episodeWatchedButton")->property("watched").toBool());
        for (const auto& s : stateOf(again)->selection()->sources()) {
            QVERIFY(!(s.seasonNumber == 1 && s.episodeNumber == 1 && s.isWatched));
        }
    }

    // A failure part-way changes only the copies the gateway accepted.
    void unwatchFailingPartWay() {
        // Copies 1, 3 and 4 are the same episode in three lists, and just the last two are
        // watched. Source 2 is a different episode and takes no part in the change.
        const Json sources = Json::array(
            {source(1, "Series | A", {{"season_number", 1}, {"episode_number", 1}}),
             source(2, "Series | A", {{"season_number", 1}, {"episode_number", 2}}),
             source(3, "Series | B",
                    {{"season_number", 1}, {"episode_number", 1}, {"is_watched", true}}),
             source(4, "Series | C",
                    {{"season_number", 1}, {"episode_number", 1}, {"is_watched", true}})});
        m_gateway->setOverride(kDetail, Override::success(detailBody("series", sources)));
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        const auto shown =
            state->episodeCards().value(0).toMap()["source"].value<CatalogSourceModel>();
        // The card's source reads as watched because of copies 3 and 4, even though copy 1 is not.
        QVERIFY(shown.isWatched);
        // The first copy's change is accepted (held until the refusal of the next is set).
        Override first = Override::success(Json::object());
        first.held = true;
        m_gateway->setOverrideOnce(kWatched, first);
        // Started on the state directly and not by a press, so that the test holds the task and
        // can read its end and its failure text.
        const auto change = start(state->changeEpisodeWatched(shown, false));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // A snapshot taken while the first call is still unanswered. It shows that copy 3 is not
        // marked unwatched in advance of the gateway's answer.
        const auto before = state->selection()->sources();
        m_gateway->setOverride(kWatched, Override::error(QStringLiteral("Recusado")));
        m_gateway->releaseHeld();
        QTRY_VERIFY(change.done());
        // Nothing changed while the calls ran.
        QVERIFY(before[2].isWatched);
        QCOMPARE(change.failureText(), QStringLiteral("Recusado"));
        // Two calls, sent one after the other in the order of the sources: copy 3, accepted, then
        // copy 4, refused. Copy 1 was already unwatched and causes none.
        QCOMPARE(m_gateway->count(kWatched), 2);
        QCOMPARE(m_gateway->requests(kWatched)[0].json["source_id"].get<qint64>(), 3);
        QCOMPARE(m_gateway->requests(kWatched)[1].json["source_id"].get<qint64>(), 4);
        const auto after = state->selection()->sources();
        // The accepted change is kept and not rolled back when the next one fails, so the page
        // agrees with what the gateway has stored.
        QVERIFY(!after[2].isWatched);
        QVERIFY(after[3].isWatched);
        QVERIFY(!after[0].isWatched);
        // Still shown watched: copy 4 is.
        QVERIFY(state->episodeCards().value(0).toMap()["watched"].toBool());
    }

    // A season that the selected list does not hold is judged over every list: its check
    // shows, and a press clears it.
    void seasonHeldByAnotherList() {
        const Json sources = Json::array(
            {source(1, "Series | A", {{"season_number", 1}, {"episode_number", 1}}),
             source(2, "Series | A", {{"season_number", 1}, {"episode_number", 2}}),
             source(3, "Series | B",
                    {{"season_number", 2}, {"episode_number", 1}, {"is_watched", true}})});
        const Json seasons = Json::array(
            {{{"season_number", 1}, {"name", "Um"}}, {{"season_number", 2}, {"name", "Dois"}}});
        m_gateway->setOverride(
            kDetail, Override::success(detailBody("series", sources, Json::object(), seasons)));
        m_gateway->setOverride(kWatched, Override::success(Json::object()));
        QQuickItem* page = openLoaded(900, "series");
        QVERIFY(page);
        auto* state = stateOf(page);
        // The list's name is the part of the group title after the bar: "Series | A" gives "A".
        // Season 2 exists just in "B", so the selected list has no episode of it.
        QCOMPARE(state->selection()->selectedSourceLabel().value_or(""), QStringLiteral("A"));
        QQuickItem* row = named(page, "seasonCarousel");
        QList<QQuickItem*> cards;
        QTRY_COMPARE((cards = allNamed(row, "seasonCard")).size(), 2);
        QQuickItem* check = named(cards[1], "seasonWatchedButton");
        QVERIFY(check->property("watched").toBool());
        QVERIFY(!named(cards[0], "seasonWatchedButton")->property("watched").toBool());
        scrollInto(page, cards[1]);
        click(check);
        QTRY_COMPARE(m_gateway->count(kWatched), 1);
        const Json body = m_gateway->requests(kWatched).last().json;
        // The press on a season's check is sent as a single request that names the season, with
        // watched false because the check was on.
        QCOMPARE(body["season_number"].get<int>(), 2);
        QVERIFY(!body["watched"].get<bool>());
        // The canned answer is empty, so the mark clears through the page's own state, including
        // for the copy in the list that is not selected.
        QTRY_VERIFY(!check->property("watched").toBool());
        QTRY_VERIFY(check->isEnabled());
    }
};

// Supplies main() with an application object and runs the private slots. The class with Q_OBJECT
// is defined in a source file and not in a header, so moc's output has to be included after it.
QTEST_MAIN(TestCatalogDetailPanels)
#include "tst_catalog_detail_panels.moc"
