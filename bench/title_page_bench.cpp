// Opening the title page from the home grid, against a plain QML page doing the same work,
// taken in turns in one run with the development gateway in-process on a thread of its own:
//   app   - the app's home (HomeView in its NavigatorHost) and a tap on one of its grid
//           cards, to the first frame that shows the title page's hero with its title and
//           its poster
//   plain - a bare QML page made at the same moment: one request for the same detail to the
//           same gateway, the same poster in a plain Image, the title, genres and overview
// The first round is each one's first open in the process (what is built once is paid
// there); the later rounds open further titles after going back, and their median is the
// second figure. The app's rounds print the marks between the tap and the poster.
//   title_page_bench [--rounds N]        (N >= 2; 7 unless told)
//   --cold-shaders                       shaders compiled afresh, as on a machine's very first
//                                        start (by default the driver's shader cache is the
//                                        real one, as on every later start)
//   title_page_bench --shots <dir>       the title page: loaded, and scrolled to its end
// Run under a display (Xvfb); the window is 1600x900. Ends with one "result:" line.
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>

#include "grid_bench_common.h"
#include "home_bench_common.h"
#include "platform/window_shell.h"
#include "service/desktop/cached_image_provider.h"
#include "shader_cache.h"
#include "utils/app_settings.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_view_state.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

using namespace corvane;
using namespace corvane::test;
using namespace corvane::bench;

namespace {

// The baseline: what a page needs to show the same hero, and nothing else.
const char* kPlainPageQml = R"(
import QtQuick

Rectangle {
    id: page
    property string gateway
    property string serviceUrl
    property string token
    property int itemId
    property string title
    property string genres
    property string overview
    property string poster
    color: "#0E1016"

    function absolute(url) {
        return url && url.charAt(0) === "/" ? page.gateway + url : (url || "")
    }

    Component.onCompleted: {
        const xhr = new XMLHttpRequest()
        xhr.onreadystatechange = function() {
            if (xhr.readyState !== XMLHttpRequest.DONE)
                return
            const dados = JSON.parse(xhr.responseText).dados
            const detail = dados.detail || {}
            let poster = dados.item.poster_url
            for (const asset of dados.assets || []) {
                if (asset.asset_type === "poster") {
                    poster = asset.cache_url || asset.remote_url
                    break
                }
            }
            page.title = detail.title || dados.item.title
            page.genres = detail.genres || ""
            page.overview = detail.overview || ""
            page.poster = page.absolute(poster)
        }
        xhr.open("POST", page.serviceUrl)
        xhr.setRequestHeader("content-type", "application/json; charset=utf-8")
        xhr.setRequestHeader("accept", "application/json")
        xhr.setRequestHeader("authorization", "Bearer " + page.token)
        xhr.send(JSON.stringify({ endpoint: "player_catalog_detalhe", item_id: page.itemId }))
    }

    Image {
        objectName: "plainPoster"
        x: 56
        y: 120
        width: 390
        height: 585
        sourceSize: Qt.size(390, 585)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        source: page.poster
    }
    Column {
        x: 486
        y: 300
        width: 860
        spacing: 14
        Text {
            objectName: "plainTitle"
            width: parent.width
            text: page.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 46
            font.weight: Font.Black
        }
        Text {
            width: parent.width
            text: page.genres
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
        }
        Text {
            width: parent.width
            text: page.overview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            color: "#B3B6C2"
            font.pixelSize: 15
        }
    }
}
)";

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QElapsedTimer& benchClock() {
    static QElapsedTimer c;
    return c;
}
double nowMs() {
    return benchClock().nsecsElapsed() / 1e6;
}

// Stamps the first frame on screen after `shown` held while the frame's state was taken
// over (checked on the render thread while the GUI thread waits, as the scene graph reads).
class FrameWatch {
public:
    FrameWatch(QQuickWindow* window, std::function<bool()> shown) : m_shown(std::move(shown)) {
        m_sync = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                if (!m_pending) {
                    m_pending = m_shown();
                }
            },
            Qt::DirectConnection);
        m_swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                if (m_pending && m_drawnAt.load() < 0) {
                    m_drawnAt.store(nowMs());
                }
            },
            Qt::DirectConnection);
    }
    ~FrameWatch() {
        QObject::disconnect(m_sync);
        QObject::disconnect(m_swap);
    }
    double drawnAt() const { return m_drawnAt.load(); }

private:
    std::function<bool()> m_shown;
    QMetaObject::Connection m_sync;
    QMetaObject::Connection m_swap;
    bool m_pending = false;
    std::atomic<double> m_drawnAt{-1};
};

using Shell = HomeShell;

Shell openHome(const AuthSessionModel& session) {
    return openHomeShell(session, "qrc:/bench/TitlePageBench.qml");
}

// The grid's cell of listing position `index`, once the grid shows it in the window.
QQuickItem* gridCell(Shell& shell, int index) {
    QQuickItem* found = nullptr;
    waitUntil(
        [&] {
            auto* content = shell.grid->property("contentItem").value<QQuickItem*>();
            for (auto* cell : content ? content->childItems() : QList<QQuickItem*>{}) {
                const QVariant i = cell->property("index");
                if (i.isValid() && i.toInt() == index && cell->isVisible() &&
                    findItem(cell, QStringLiteral("cardPoster"))) {
                    found = cell;
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(90));
    if (found) {
        // Brought into the window (below the banner and the row) like a user's scroll.
        const qreal y = found->mapToScene(QPointF(0, 0)).y();
        if (y < 0 || y + found->height() > shell.window->height()) {
            shell.grid->setProperty("contentY", shell.grid->property("contentY").toReal() + y -
                                                    shell.window->height() / 4);
            settle(300);
        }
    }
    return found;
}

// Each poster of the first titles in the image cache, as a home that was looked at has them.
bool homeShown(Shell& shell, int titles) {
    for (int index = 0; index < titles; ++index) {
        QQuickItem* cell = gridCell(shell, index);
        auto* poster = cell ? findItem(cell, QStringLiteral("cardPoster")) : nullptr;
        if (!poster || !waitUntil(
                           [&] {
                               const QString phase = poster->property("phase").toString();
                               return phase == QLatin1String("ready") ||
                                      phase == QLatin1String("failed");
                           },
                           std::chrono::seconds(90))) {
            return false;
        }
    }
    settle(800);
    return true;
}

struct AppOpen {
    double page = -1;    // the page item exists
    double first = -1;   // its first frame (the loading page)
    double loaded = -1;  // the detail taken in
    double title = -1;   // first frame with the hero's title
    double poster = -1;  // first frame with the hero's title and poster
};

bool heroShown(Navigator* nav, bool withPoster) {
    QQuickItem* page = nav->currentItem();
    if (!page || page->objectName() != QLatin1String("catalogDetailView")) {
        return false;
    }
    auto* title = findItem(page, QStringLiteral("detailTitle"));
    if (!title || !title->isVisible() || title->property("text").toString().isEmpty()) {
        return false;
    }
    if (!withPoster) {
        return true;
    }
    auto* poster = findItem(page, QStringLiteral("heroPosterImage"));
    return poster && poster->isVisible() &&
           poster->property("phase").toString() == QLatin1String("ready");
}

// A tap on the card at listing position `index`, to its hero with the poster on screen;
// then back home, with the home drawn again.
std::optional<AppOpen> openThroughApp(Shell& shell, int index, qint64 expectedId) {
    QQuickItem* cell = gridCell(shell, index);
    if (!cell) {
        return std::nullopt;
    }
    const QPoint at = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
    Navigator* nav = shell.navigator;
    AppOpen open;
    FrameWatch firstFrame(shell.window, [nav] {
        QQuickItem* page = nav->currentItem();
        return page && page->objectName() == QLatin1String("catalogDetailView");
    });
    FrameWatch titleFrame(shell.window, [nav] { return heroShown(nav, false); });
    FrameWatch posterFrame(shell.window, [nav] { return heroShown(nav, true); });
    QMetaObject::Connection loaded;
    qint64 openedId = -1;
    auto pageMade = QObject::connect(nav, &Navigator::currentItemChanged, [&] {
        QQuickItem* page = nav->currentItem();
        if (!page || page->objectName() != QLatin1String("catalogDetailView") || open.page >= 0) {
            return;
        }
        open.page = nowMs();
        auto* state = page->property("viewState").value<CatalogDetailViewState*>();
        openedId = state->itemValue().value<CatalogItemModel>().id;
        loaded = QObject::connect(state, &CatalogDetailViewState::changed, [&open, state] {
            if (open.loaded < 0 && state->phase() == QLatin1String("loaded")) {
                open.loaded = nowMs();
            }
        });
    });
    const double tapped = nowMs();
    QTest::mouseClick(shell.window, Qt::LeftButton, {}, at);
    const bool drawn =
        waitUntil([&] { return posterFrame.drawnAt() >= 0; }, std::chrono::seconds(30));
    QObject::disconnect(pageMade);
    QObject::disconnect(loaded);
    if (!drawn || openedId != expectedId) {
        return std::nullopt;
    }
    open.page -= tapped;
    open.first = firstFrame.drawnAt() - tapped;
    open.loaded -= tapped;
    open.title = titleFrame.drawnAt() - tapped;
    open.poster = posterFrame.drawnAt() - tapped;
    // What the page does after its hero (the rows below, the engine) runs out before back.
    settle(1500);
    nav->popToFirst();
    FrameWatch home(shell.window, [&] { return shell.host->isVisible(); });
    shell.window->update();
    waitUntil([&] { return home.drawnAt() >= 0; }, std::chrono::seconds(10));
    settle(1500);
    return open;
}

struct PlainPage {
    std::unique_ptr<QQmlComponent> component;
};

// The plain page made over the home (which it hides, as a page route does), to its title
// and poster on screen; then gone, with the home drawn again.
double openPlain(Shell& shell, PlainPage& plain, const QString& token, qint64 itemId) {
    const double started = nowMs();
    if (!plain.component) {
        plain.component = std::make_unique<QQmlComponent>(shell.engine.get());
        plain.component->setData(kPlainPageQml, QUrl(QStringLiteral("qrc:/bench/PlainPage.qml")));
    }
    const QString gateway = AppSettings::gatewayBaseUrl().toString(QUrl::StripTrailingSlash);
    QObject* object = plain.component->createWithInitialProperties(
        {{QStringLiteral("gateway"), gateway},
         {QStringLiteral("serviceUrl"),
          AppSettings::serviceUrl(QStringLiteral("catalog_service_v1"))},
         {QStringLiteral("token"), token},
         {QStringLiteral("itemId"), itemId}});
    auto* page = qobject_cast<QQuickItem*>(object);
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(plain.component->errorString()));
        return -1;
    }
    page->setParentItem(shell.window->contentItem());
    page->setSize(shell.window->contentItem()->size());
    shell.host->setVisible(false);
    auto* title = findItem(page, QStringLiteral("plainTitle"));
    auto* poster = findItem(page, QStringLiteral("plainPoster"));
    FrameWatch drawn(shell.window, [&] {
        return !title->property("text").toString().isEmpty() &&
               poster->property("status").toInt() == 1;  // Image.Ready
    });
    const bool ok = waitUntil([&] { return drawn.drawnAt() >= 0; }, std::chrono::seconds(30));
    const double ms = drawn.drawnAt() - started;
    settle(1500);
    delete page;
    shell.host->setVisible(true);
    FrameWatch home(shell.window, [&] { return shell.host->isVisible(); });
    shell.window->update();
    waitUntil([&] { return home.drawnAt() >= 0; }, std::chrono::seconds(10));
    settle(1500);
    return ok ? ms : -1;
}

int takeShots(const QString& dir) {
    QDir().mkpath(dir);
    auto session = signIn();
    Shell shell = openHome(session);
    if (!shell.grid || !homeShown(shell, 1)) {
        std::fprintf(stderr, "the home did not show\n");
        return 1;
    }
    QQuickItem* cell = gridCell(shell, 0);
    QTest::mouseClick(shell.window, Qt::LeftButton, {},
                      cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
    if (!waitUntil([&] { return heroShown(shell.navigator, true); }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "the title page did not show\n");
        return 1;
    }
    settle(1500);
    shell.window->grabWindow().save(dir + QStringLiteral("/title_page.png"));
    auto* scroll = findItem(shell.navigator->currentItem(), QStringLiteral("detailScroll"));
    if (scroll) {
        scroll->setProperty("contentY",
                            scroll->property("contentHeight").toReal() - scroll->height());
        settle(1500);
        shell.window->grabWindow().save(dir + QStringLiteral("/title_page_end.png"));
    }
    std::printf("shots in %s\n", qPrintable(dir));
    return 0;
}

int compare(int rounds) {
    auto session = signIn();
    const QList<CatalogItemModel> listed = listMovies(session.accessToken, 0);
    Shell shell = openHome(session);
    if (!shell.grid || listed.size() < rounds || !homeShown(shell, rounds)) {
        std::fprintf(stderr, "the home did not show %d titles\n", rounds);
        return 1;
    }
    PlainPage plain;
    QList<double> appLater;
    QList<double> plainLater;
    double appFirst = -1;
    double plainFirst = -1;
    for (int round = 0; round < rounds; ++round) {
        const qint64 itemId = listed[round].id;
        // The two take turns at going first, so neither always finds the other's leftovers.
        std::optional<AppOpen> app;
        double bare = -1;
        if (round % 2 == 0) {
            app = openThroughApp(shell, round, itemId);
            bare = openPlain(shell, plain, session.accessToken, itemId);
        } else {
            bare = openPlain(shell, plain, session.accessToken, itemId);
            app = openThroughApp(shell, round, itemId);
        }
        if (!app || bare < 0) {
            std::fprintf(stderr, "round %d: a page did not show\n", round + 1);
            return 1;
        }
        std::printf(
            "round %d (%s, item %lld): app %7.1f ms (page made %.1f, first frame %.1f, detail "
            "in %.1f, title drawn %.1f, poster drawn %.1f)   plain %7.1f ms\n",
            round + 1, round == 0 ? "first open" : "later open", static_cast<long long>(itemId),
            app->poster, app->page, app->first, app->loaded, app->title, app->poster, bare);
        std::fflush(stdout);
        if (round == 0) {
            appFirst = app->poster;
            plainFirst = bare;
        } else {
            appLater.append(app->poster);
            plainLater.append(bare);
        }
    }
    const double appSecond = median(appLater);
    const double plainSecond = median(plainLater);
    std::printf("tap to hero with poster, first open   app %7.1f ms   plain %7.1f ms   %.2fx\n",
                appFirst, plainFirst, appFirst / plainFirst);
    std::printf(
        "tap to hero with poster, later opens  app %7.1f ms   plain %7.1f ms   %.2fx "
        "(median of %lld)\n",
        appSecond, plainSecond, appSecond / plainSecond, static_cast<long long>(appLater.size()));
    printResult({QStringLiteral("first_app_ms=%1").arg(appFirst, 0, 'f', 1),
                 QStringLiteral("first_plain_ms=%1").arg(plainFirst, 0, 'f', 1),
                 QStringLiteral("first_ratio=%1").arg(appFirst / plainFirst, 0, 'f', 2),
                 QStringLiteral("later_app_ms=%1").arg(appSecond, 0, 'f', 1),
                 QStringLiteral("later_plain_ms=%1").arg(plainSecond, 0, 'f', 1),
                 QStringLiteral("later_ratio=%1").arg(appSecond / plainSecond, 0, 'f', 2)});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first window: the user folders below move to a temporary place.
    bench::shareShaderCache(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv, readied by the title page, reads numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("titles opened by each page"),
                      QStringLiteral("n"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("cold-shaders"), QStringLiteral("no shader cache")});
    parser.addOption(
        {QStringLiteral("shots"), QStringLiteral("screenshot folder"), QStringLiteral("dir")});
    parser.process(app);
    benchClock().start();

    TempUserDirs dirs;
    GatewayThread gateway(60, true);
    keepSessionInMemory();
    try {
        if (parser.isSet(QStringLiteral("shots"))) {
            return takeShots(parser.value(QStringLiteral("shots")));
        }
        return compare(std::max(2, parser.value(QStringLiteral("rounds")).toInt()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
