// Memory of a grid of 500 cached posters (342 x 513) shown at card size, scrolled from top
// to bottom: poster_grid_bench [--full]   (--full: decode every poster at its file size)
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "bench_stats.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/local_image_cache_service.h"

// Draws 500 JPEGs into the image cache, builds a GridView over their URLs and scrolls it step by
// step from main, reading the process's resident memory before and after. main does not enter
// app.exec(), so pump() is what lets frames render and asynchronous images arrive between steps.
// The posters are written before the grid exists, and the first reading waits until the opening
// screenful has settled.
Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace {

using corvane::bench::statusKb;

// Runs the event loop for at least ms milliseconds. The 1 ms sleep keeps the wait from spinning a
// core when no events are pending.
void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const bool full = app.arguments().contains(QStringLiteral("--full"));
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    // 500 posters already in the cache; their URLs point nowhere, so nothing is fetched.
    QStringList urls;
    for (int i = 0; i < 500; ++i) {
        const QString url = QStringLiteral("http://127.0.0.1:9/t/p/w342/poster%1.jpg").arg(i);
        const QString path =
            corvane::LocalImageCacheService::cacheFileFor(url, QStringLiteral("posters"));
        QDir().mkpath(QFileInfo(path).path());
        QImage image(342, 513, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 342, 513);
        // Hues step by 37 degrees and wrap at 360, so neighbours differ: poster 10 runs from hue
        // 10 (370 % 360) to hue 100 (460 % 360).
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 200));
        g.setColorAt(1, QColor::fromHsv((i * 37 + 90) % 360, 200, 60));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        p.end();
        image.save(path, "JPG", 85);
        urls.append(url);
    }

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    corvane::installImageProviders(engine);
    // The plain Image sets no sourceSize, so it decodes all 342 x 513 pixels for a 138 x 207 card.
    // encodeURIComponent keeps the slashes and colons of the URL from splitting the provider's
    // image id.
    const QByteArray delegate =
        full ? "Image { width: 138; height: 207; asynchronous: true; fillMode: "
               "Image.PreserveAspectCrop; clip: true;"
               " source: 'image://cached/posters/' + encodeURIComponent(modelData) }"
             : "CachedPosterImage { width: 138; height: 207; url: modelData; bucket: 'posters' }";
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Corvane\nWindow { width: 1280; height: 800; visible: true; color: "
        "'black'\n"
        " property alias grid: grid\n"
        " GridView { id: grid; objectName: 'grid'; anchors.fill: parent; cellWidth: 154; "
        "cellHeight: 223;\n"
        "  model: urls; delegate: " +
            delegate + " } }",
        QUrl(QStringLiteral("qrc:/bench/grid.qml")));
    // Must come before create(), which evaluates the model binding to urls.
    engine.rootContext()->setContextProperty(QStringLiteral("urls"), urls);
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    pump(1500);
    const qint64 before = statusKb("VmRSS:");
    auto* grid = root->findChild<QQuickItem*>(QStringLiteral("grid"));
    // At 1280 x 800 the grid has 8 columns, so 500 posters make 63 rows: 63 * 223 - 800 = 13249.
    const qreal end = grid->property("contentHeight").toReal() - grid->height();
    QElapsedTimer elapsed;
    elapsed.start();
    // Steps of about half a row, so that each row is visible for several pumps. With an end of
    // 13249 the last step stops at 13209, and the assignment after the loop covers the remaining
    // 40.
    for (qreal y = 0; y <= end; y += 111) {
        grid->setProperty("contentY", y);
        pump(40);
    }
    grid->setProperty("contentY", end);
    pump(1500);
    // Sanity: the posters on screen at the end really show their image.
    int shown = 0;
    int ready = 0;
    const auto cards = grid->property("contentItem").value<QQuickItem*>()->childItems();
    for (QQuickItem* card : cards) {
        ++shown;
        // Status 1 is Image.Ready. The counts are only printed and do not affect the exit code.
        const bool ok = full ? card->property("status").toInt() == 1
                             : card->property("phase").toString() == QLatin1String("ready");
        ready += ok ? 1 : 0;
    }
    std::printf("delegates=%d ready=%d\n", shown, ready);
    // VmHWM is the peak since the process started, so it also covers drawing the posters.
    // scroll_ms includes the final 1500 ms settle.
    std::printf(
        "mode=%s posters=%lld rss_before_kb=%lld rss_after_scroll_kb=%lld peak_kb=%lld "
        "scroll_ms=%lld\n",
        full ? "full-size decode" : "shown-size decode", static_cast<long long>(urls.size()),
        static_cast<long long>(before), static_cast<long long>(statusKb("VmRSS:")),
        static_cast<long long>(statusKb("VmHWM:")), static_cast<long long>(elapsed.elapsed()));
    return 0;
}
