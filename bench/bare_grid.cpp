// The home grid's baselines, plain Qt over the same development gateway (on a thread of
// its own) and the same poster files:
//   bare_grid [--titles N] [--speed px/s]      a bare GridView of the cached poster files at
//       the home grid's card size, scrolled at a steady speed: frames per second and
//       resident memory after reaching the end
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
#include <cstdio>

#include "grid_bench_common.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::bench;

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int firstPoster() {
    auto session = signIn();
    QElapsedTimer clock;
    clock.start();
    const QList<CatalogItemModel> page = listMovies(session.accessToken, 0);
    const qint64 listed = clock.elapsed();
    QStringList urls;
    for (const CatalogItemModel& item : page) {
        if (item.posterUrl && !item.posterUrl->isEmpty()) {
            urls.append(*item.posterUrl);
        }
    }
    if (urls.isEmpty()) {
        std::fprintf(stderr, "the listing has no poster\n");
        return 1;
    }
    QNetworkAccessManager client;
    qint64 first = -1;
    qint64 all = -1;
    int pending = int(urls.size());
    for (const QString& url : urls) {
        QNetworkRequest request{QUrl(url)};
        QNetworkReply* reply = client.get(request);
        const bool isFirst = url == urls.first();
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, isFirst] {
            const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
            if (isFirst && ok) {
                first = clock.elapsed();
            }
            if (--pending == 0) {
                all = clock.elapsed();
            }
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
    printResult({QStringLiteral("signin_to_poster_ms=%1").arg(first),
                 QStringLiteral("listing_to_poster_ms=%1").arg(first - listed),
                 QStringLiteral("listing_ms=%1").arg(listed),
                 QStringLiteral("all_posters_ms=%1").arg(all - listed),
                 QStringLiteral("posters=%1").arg(urls.size())});
    return 0;
}

int scrollGrid(int titles, double speed) {
    auto session = signIn();
    const QStringList paths = fillPosterCache(posterUrls(session.accessToken, titles));
    QStringList sources;
    for (const QString& path : paths) {
        sources.append(QUrl::fromLocalFile(path).toString());
    }
    const GridGeometry cells(1600);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("posterFiles"), sources);
    QQmlComponent component(&engine);
    // The home grid's cells and card size and its cache buffer; nothing else.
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
        model: posterFiles
        delegate: Image {
            required property string modelData
            x: 24
            width: %3
            height: %4
            source: modelData
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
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
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    auto* grid = root->findChild<QQuickItem*>(QStringLiteral("grid"));
    settle(1500);
    const qint64 rssBefore = statusKb("VmRSS:");

    int frames = 0;
    auto frameCounter =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    QElapsedTimer scroll;
    scroll.start();
    const qreal startY = grid->property("contentY").toReal();
    QTimer ticker;
    ticker.setInterval(4);
    bool atEnd = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qreal end = grid->property("originY").toReal() +
                          grid->property("contentHeight").toReal() - grid->height();
        const qreal target = startY + speed * scroll.elapsed() / 1000.0;
        grid->setProperty("contentY", std::min(target, end));
        atEnd = target >= end;
    });
    ticker.start();
    while (!atEnd && scroll.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ticker.stop();
    const qint64 scrolledMs = scroll.elapsed();
    QObject::disconnect(frameCounter);
    settle(1500);
    const qint64 rssEnd = statusKb("VmRSS:");
    const double fps = frames * 1000.0 / std::max<qint64>(1, scrolledMs);
    std::printf("posters                %lld\n", static_cast<long long>(sources.size()));
    std::printf("scroll speed           %.0f px/s over %.1f s\n", speed, scrolledMs / 1000.0);
    std::printf("frames while scrolling %d (%.1f per second)\n", frames, fps);
    std::printf("resident memory        %lld KiB before scrolling, %lld KiB at the end\n",
                static_cast<long long>(rssBefore), static_cast<long long>(rssEnd));
    printResult({QStringLiteral("fps=%1").arg(fps, 0, 'f', 1),
                 QStringLiteral("rss_end_kb=%1").arg(rssEnd),
                 QStringLiteral("rss_before_kb=%1").arg(rssBefore),
                 QStringLiteral("listed=%1").arg(sources.size())});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    const int titles = parser.value(QStringLiteral("titles")).toInt();
    // The same gateway and data as the home grid's benchmark.
    GatewayThread gateway(titles, true);
    keepSessionInMemory();
    try {
        if (parser.value(QStringLiteral("mode")) == QLatin1String("first-poster")) {
            return firstPoster();
        }
        return scrollGrid(titles, parser.value(QStringLiteral("speed")).toDouble());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
