// The home grid's baselines, plain Qt over the same development gateway (on a thread of
// its own) and the same poster files:
//   bare_grid [--titles N] [--speed px/s]      a bare GridView of plain cards (the cached
//       poster at the home grid's card size, title, subtitle, rating pill, border), scrolled
//       at a steady speed: frames per second and resident memory after reaching the end
//   bare_grid --mode first-poster              sign-in answered, the home screen's first
//       listing asked for, then its first poster fetched directly (and all of the page's)
// Each mode ends with one "result:" line that bench_grid_compare reads. Run under a
// display (Xvfb); the window is 1600x900, as the home grid benchmark's.
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <cstdio>

#include "grid_bench_common.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::bench;

namespace {

// Measures how fast Qt alone fetches a poster or scrolls a grid, so that heavier screens have
// something to be compared with. main sets up the gateway thread and the in-memory session, then
// runs one mode, and both modes sign in before their clock starts. firstPoster takes times from a
// single clock while replies arrive through the event loop. scrollGrid caches the posters, turns
// the titles into a list that the QML reads as "cards", lets the window settle, and moves the grid
// from a timer while frames are counted. settle keeps the event loop turning for a fixed time, so
// drawing and image loading go on while nothing is measured.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as the queue is empty, so one call could end long before ms
    // has passed; the loop repeats it until the time is up.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Returns the process exit code: 0 with a result line, or 1 when the listing has no poster, the
// wait runs out or the first poster fails. The clock starts after signIn has returned, so the
// sign-in itself is in none of the figures.
int firstPoster() {
    auto session = signIn();
    QElapsedTimer clock;
    clock.start();
    const QList<CatalogItemModel> page = listMovies(session.accessToken, 0);
    // Both spans come from this one clock: figures counted from the listing subtract listed, those
    // counted from sign-in do not.
    const qint64 listed = clock.elapsed();
    QStringList urls;
    for (const CatalogItemModel& item : page) {
        if (item.posterUrl && !item.posterUrl->isEmpty()) {
            urls.append(*item.posterUrl);
        }
    }
    // The code below needs at least one URL: urls.first() has no meaning on an empty list, and
    // without a reply nothing would ever set all.
    if (urls.isEmpty()) {
        std::fprintf(stderr, "the listing has no poster\n");
        return 1;
    }
    QNetworkAccessManager client;
    // -1 means "not yet": the wait below ends when all leaves it, and first still at -1 then means
    // that the first poster failed.
    qint64 first = -1;
    qint64 all = -1;
    int pending = int(urls.size());
    for (const QString& url : urls) {
        QNetworkRequest request{QUrl(url)};
        QNetworkReply* reply = client.get(request);
        // "First" is the poster at the head of the listing, not the reply that happens to arrive
        // first, since all requests are started together and compete with each other.
        const bool isFirst = url == urls.first();
        // reply and isFirst are captured by value because they end with each turn of the loop,
        // while the clock and the counters outlive it and are shared by reference.
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, isFirst] {
            const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
            if (isFirst && ok) {
                first = clock.elapsed();
            }
            // A failed reply counts down too, so all is the moment the last request ended,
            // whatever its outcome; otherwise one missing poster would hold the wait until its
            // limit.
            if (--pending == 0) {
                all = clock.elapsed();
            }
            // The reply is still emitting its signal here, so its deletion is left to the event
            // loop.
            reply->deleteLater();
        });
    }
    if (!waitUntil([&] { return all >= 0; }, std::chrono::seconds(20)) || first < 0) {
        std::fprintf(stderr, "the posters were not fetched\n");
        return 1;
    }
    std::printf("sign-in answered to first poster fetched %lld ms\n",
                static_cast<long long>(first));
    std::printf("listing answered to first poster fetched %lld ms (all %lld in %lld ms)\n",
                static_cast<long long>(first - listed), static_cast<long long>(urls.size()),
                static_cast<long long>(all - listed));
    // With the listing at 120 ms, the first poster at 340 and the last at 900, this gives
    // signin_to_poster_ms=340, listing_to_poster_ms=220, listing_ms=120 and all_posters_ms=780.
    printResult({QStringLiteral("signin_to_poster_ms=%1").arg(first),
                 QStringLiteral("listing_to_poster_ms=%1").arg(first - listed),
                 QStringLiteral("listing_ms=%1").arg(listed),
                 QStringLiteral("all_posters_ms=%1").arg(all - listed),
                 QStringLiteral("posters=%1").arg(urls.size())});
    return 0;
}

// Returns 0 with a result line, or 1 when the QML cannot be created. Posters are fetched into the
// cache before the window exists, so the scroll measures reading and decoding local files, not the
// network or the gateway's drawing.
int scrollGrid(int titles, double speed) {
    auto session = signIn();
    const QList<CatalogItemModel> items = listTitles(session.accessToken, titles);
    // What the app's card shows of each title: its poster file, title, subtitle (the
    // category, else the type), year and rating with one decimal.
    QVariantList cards;
    for (const CatalogItemModel& item : items) {
        QString poster;
        if (item.posterUrl && !item.posterUrl->isEmpty()) {
            // One URL in gives one path out, so first() is valid; the path is empty when the cache
            // has no image, and the card then keeps an empty source and shows its plain panel.
            const QStringList path = fillPosterCache({*item.posterUrl});
            if (!path.first().isEmpty()) {
                poster = QUrl::fromLocalFile(path.first()).toString();
            }
        }
        // Missing values become empty strings rather than undefined, because the delegate reads
        // rating.length to decide whether the pill shows. A rating of 7.26 becomes "7.3".
        cards.append(QVariantMap{
            {QStringLiteral("poster"), poster},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("subtitle"), item.categoryName && !item.categoryName->isEmpty()
                                             ? *item.categoryName
                                             : item.contentType},
            {QStringLiteral("year"),
             item.releaseYear ? QString::number(*item.releaseYear) : QString()},
            {QStringLiteral("rating"),
             item.tmdbRating ? QString::number(*item.tmdbRating, 'f', 1) : QString()},
        });
    }
    // The width must equal the Window's in the QML below. For 1600, the inner width is 1552, which
    // gives 8 columns, tiles of 178.25 by about 262.1 and cells of 196.249 by about 280.1.
    const GridGeometry cells(1600);
    QQmlEngine engine;
    // Set before the component is created, so that the GridView finds its model when its bindings
    // first run.
    engine.rootContext()->setContextProperty(QStringLiteral("cards"), cards);
    QQmlComponent component(&engine);
    // The home grid's cells, card size and cache buffer, and a plain card with what the
    // app's card shows at rest: the poster decoded at card size (a plain panel with the
    // movie icon without one), the fill under the text, the rating pill with its star,
    // title, subtitle and year, and the border. No effects, no controls, no state object.
    component.setData(QStringLiteral(R"(
import QtQuick
Window {
    width: 1600
    height: 900
    visible: true
    color: "#0E1016"
    flags: Qt.Window | Qt.FramelessWindowHint
    GridView {
        objectName: "grid"
        anchors.fill: parent
        cacheBuffer: 600
        cellWidth: %1
        cellHeight: %2
        model: cards
        delegate: Item {
            required property var modelData
            width: %1
            height: %2
            Item {
                x: 24
                width: %3
                height: %4
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: textBlock.height + 14
                    radius: 14
                    color: "#161920"
                }
                Rectangle {
                    anchors.fill: poster
                    visible: poster.status !== Image.Ready
                    color: "#20242E"
                    Text {
                        anchors.centerIn: parent
                        text: "movie"
                        font.family: "Material Icons"
                        font.pixelSize: 24
                        color: "white"
                    }
                }
                Image {
                    id: poster
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: textBlock.top
                    source: modelData.poster
                    sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Rectangle {
                    visible: modelData.rating.length > 0
                    x: 8
                    y: 8
                    height: 24
                    width: ratingRow.implicitWidth + 16
                    radius: 12
                    color: Qt.rgba(0, 0, 0, 0.52)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.10)
                    Row {
                        id: ratingRow
                        anchors.centerIn: parent
                        spacing: 3
                        Text {
                            text: "star"
                            font.family: "Material Icons"
                            font.pixelSize: 15
                            color: "#FFC857"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: modelData.rating
                            color: "white"
                            font.pixelSize: 12
                            font.weight: Font.Black
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Item {
                    id: textBlock
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 10 + title.implicitHeight + 4 + subtitle.implicitHeight + 12
                    Text {
                        id: title
                        x: 10
                        y: 10
                        width: parent.width - 20
                        text: modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    Text {
                        id: subtitle
                        x: 10
                        y: title.y + title.implicitHeight + 4
                        width: parent.width - 26 - year.implicitWidth
                        text: modelData.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#B3B6C2"
                        font.pixelSize: 12
                    }
                    Text {
                        id: year
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        y: subtitle.y
                        text: modelData.year
                        color: "#B3B6C2"
                        font.pixelSize: 12
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.05)
                }
            }
        }
    }
}
)")
                          .arg(cells.cellWidth)
                          .arg(cells.cellHeight)
                          .arg(cells.tileWidth)
                          .arg(cells.tileHeight)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/bench/BareGrid.qml")));
    // Declared after the engine and the component, so the window and its items are destroyed
    // before the engine they depend on.
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    // findChild matches objectName, not a QML id, so this string and the one in the scene must
    // change together.
    auto* grid = root->findChild<QQuickItem*>(QStringLiteral("grid"));
    // Gives the window time to appear and the first asynchronous posters time to load, so the
    // memory read next is that of a grid at rest.
    settle(1500);
    const qint64 rssBefore = statusKb("VmRSS:");
    const HeapFigures heapBefore = heapFigures();

    int frames = 0;
    // The signal can come from the render thread; with window as context the count is queued to
    // the window's thread, so frames is only touched there.
    auto frameCounter =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    QElapsedTimer scroll;
    scroll.start();
    const double cpuStart = processCpuMs();
    // The position at rest is the origin of the movement, as a view's content need not start at 0.
    const qreal startY = grid->property("contentY").toReal();
    QTimer ticker;
    // Several ticks fall within one frame at 60 Hz, so each frame finds a fresh position.
    ticker.setInterval(4);
    bool atEnd = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Read again on every tick because a view may revise its origin and content height as it
        // moves. With 500 cards in 8 columns there are 63 rows, about 17,648 px, so the last
        // position is about 16,748.
        const qreal end = grid->property("originY").toReal() +
                          grid->property("contentHeight").toReal() - grid->height();
        // The position follows elapsed time, not the number of ticks: at 2400 px/s it is 1200 px
        // after 500 ms even if ticks were late. A slow machine thus draws fewer frames over the
        // same distance instead of scrolling for longer.
        const qreal target = startY + speed * scroll.elapsed() / 1000.0;
        grid->setProperty("contentY", std::min(target, end));
        atEnd = target >= end;
    });
    ticker.start();
    // The limit of three minutes ends a run whose speed is zero or too low to reach the end; the
    // figures are still reported for the distance covered. The default 500 titles at 2400 px/s
    // take about 7 s.
    while (!atEnd && scroll.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ticker.stop();
    const qint64 scrolledMs = scroll.elapsed();
    // Taken before settling, so the CPU time covers the scroll alone; max keeps the division valid
    // when no frame was drawn.
    const double cpuPerFrame = (processCpuMs() - cpuStart) / std::max(1, frames);
    // Frames swapped while the grid rests afterwards must not raise the rate.
    QObject::disconnect(frameCounter);
    settle(1500);
    const qint64 rssEnd = statusKb("VmRSS:");
    const HeapFigures heapEnd = heapFigures();
    // Uses the time saved when scrolling stopped, not the clock's present value, which by now
    // includes the settling: 420 frames in 7000 ms are 60 per second.
    const double fps = frames * 1000.0 / std::max<qint64>(1, scrolledMs);
    std::printf("cards                  %lld\n", static_cast<long long>(cards.size()));
    std::printf("scroll speed           %.0f px/s over %.1f s\n", speed, scrolledMs / 1000.0);
    std::printf("frames while scrolling %d (%.1f per second)\n", frames, fps);
    std::printf("resident memory        %lld KiB before scrolling, %lld KiB at the end\n",
                static_cast<long long>(rssBefore), static_cast<long long>(rssEnd));
    std::printf("CPU time per frame     %.1f ms\n", cpuPerFrame);
    std::printf(
        "allocator              %lld KiB in use and %lld KiB held free before scrolling, "
        "%lld and %lld KiB at the end\n",
        static_cast<long long>(heapBefore.inUseKb), static_cast<long long>(heapBefore.freeKb),
        static_cast<long long>(heapEnd.inUseKb), static_cast<long long>(heapEnd.freeKb));
    // printResult joins the pairs with spaces, so no value here may contain one.
    printResult({QStringLiteral("fps=%1").arg(fps, 0, 'f', 1),
                 QStringLiteral("cpu_per_frame_ms=%1").arg(cpuPerFrame, 0, 'f', 1),
                 QStringLiteral("rss_end_kb=%1").arg(rssEnd),
                 QStringLiteral("rss_before_kb=%1").arg(rssBefore),
                 QStringLiteral("heap_end_kb=%1").arg(heapEnd.inUseKb),
                 QStringLiteral("heap_free_end_kb=%1").arg(heapEnd.freeKb),
                 QStringLiteral("heap_before_kb=%1").arg(heapBefore.inUseKb),
                 QStringLiteral("listed=%1").arg(cards.size())});
    return 0;
}

}  // namespace

// The locals' order matters: the gateway is destroyed before the temporary directories and the
// application, on normal returns and on caught errors alike.
int main(int argc, char** argv) {
    // The graphics API has to be chosen before the first window starts its scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("titles"), QStringLiteral("catalogue size"),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("speed"), QStringLiteral("scroll speed"),
                      QStringLiteral("px/s"), QStringLiteral("2400")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("scroll or first-poster"),
                      QStringLiteral("mode"), QStringLiteral("scroll")});
    parser.process(app);
    TempUserDirs dirs;
    // Text that is no number becomes 0, which leaves the grid without cards. GatewayThread asks
    // for extra movies only above 60, 440 of them for the default 500; a smaller number just
    // shortens the list scrolled.
    const int titles = parser.value(QStringLiteral("titles")).toInt();
    // The same gateway and data as the home grid's benchmark.
    GatewayThread gateway(titles, true);
    // Must come before either mode signs in.
    keepSessionInMemory();
    try {
        // Any other value of mode, misspelt ones included, runs the scroll.
        if (parser.value(QStringLiteral("mode")) == QLatin1String("first-poster")) {
            return firstPoster();
        }
        return scrollGrid(titles, parser.value(QStringLiteral("speed")).toDouble());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
