// The home grid with a large catalogue from the development gateway in-process (on a
// thread of its own):
//   home_grid_bench [--titles N] [--speed px/s]      frames per second while scrolling at a
//       steady speed through posters already in the image cache, resident memory after
//       reaching the end, pictures decoded against pictures asked for
//   home_grid_bench --mode first-poster              with an empty cache: sign-in answered
//       and the listing answered to the first poster of the grid drawn, with the marks
//       between them
//   home_grid_bench --shots <dir>                    screenshots of the home screen
//   --bare: without the banner's and the row's data (the grid and the strip only)
//   --cold-shaders: shaders compiled afresh, as on a machine's very first start (by default
//       the driver's shader cache is the real one, as for the plain grid and every later start)
// Each measuring mode ends with one "result:" line that bench_grid_compare reads.
// Run under a display (Xvfb); the window is 1600x900 unless a shot says otherwise.
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "grid_bench_common.h"
#include "home_bench_common.h"
#include "platform/allocator_limits.h"
#include "platform/window_shell.h"
#include "service/desktop/cached_image_provider.h"
#include "shader_cache.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

using namespace corvane;
using namespace corvane::test;
using namespace corvane::bench;

namespace {

bool posterReadyUnder(QQuickItem* root) {
    if (root->objectName() == QLatin1String("cardPoster") && root->isVisible() &&
        root->property("phase").toString() == QLatin1String("ready")) {
        return true;
    }
    for (auto* child : root->childItems()) {
        if (posterReadyUnder(child)) {
            return true;
        }
    }
    return false;
}

// A poster shown on a card of the grid itself (not the banner's nor the row's, which sit
// in the grid's header).
bool gridPosterShown(QQuickItem* grid) {
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    auto* header = grid->property("headerItem").value<QQuickItem*>();
    auto* footer = grid->property("footerItem").value<QQuickItem*>();
    if (!content) {
        return false;
    }
    for (auto* cell : content->childItems()) {
        if (cell != header && cell != footer && cell->isVisible() && posterReadyUnder(cell)) {
            return true;
        }
    }
    return false;
}

using Shell = HomeShell;

Shell openHome(const AuthSessionModel& session) {
    return openHomeShell(session, "qrc:/bench/HomeGridBench.qml");
}

// The time (on the timing clock) of the first frame that showed a poster of the grid:
// checked while the frame's state is taken over, stamped when it is on screen.
class FirstPosterWatch {
public:
    FirstPosterWatch(QQuickWindow* window, QQuickItem* grid) {
        m_sync = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this, grid] {
                if (!m_pending) {
                    m_pending = gridPosterShown(grid);
                }
            },
            Qt::DirectConnection);
        m_swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                if (m_pending && m_drawnAt.load() < 0) {
                    m_drawnAt.store(posterTiming::now());
                }
            },
            Qt::DirectConnection);
    }
    ~FirstPosterWatch() {
        QObject::disconnect(m_sync);
        QObject::disconnect(m_swap);
    }
    qint64 drawnAt() const { return m_drawnAt.load(); }

private:
    QMetaObject::Connection m_sync;
    QMetaObject::Connection m_swap;
    bool m_pending = false;
    std::atomic<qint64> m_drawnAt{-1};
};

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void shoot(QQuickWindow* window, const QString& path) {
    settle(1200);
    window->grabWindow().save(path);
    std::printf("shot %s\n", qPrintable(path));
}

int takeShots(const QString& dir) {
    QDir().mkpath(dir);
    auto session = signIn();
    Shell shell = openHome(session);
    if (!shell.home) {
        return 1;
    }
    QQuickWindow* window = shell.window;
    window->resize(1600, 900);
    auto* grid = shell.grid;
    if (!waitUntil([&] { return grid->property("count").toInt() > 0; }, std::chrono::seconds(10))) {
        return 1;
    }
    shoot(window, dir + QStringLiteral("/home.png"));

    // Hover over the first card to show its controls.
    QTest::mouseMove(window, QPoint(120, 260));
    shoot(window, dir + QStringLiteral("/home_hover.png"));

    auto* field = findItem(shell.home, QStringLiteral("searchField"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      field->mapToScene(QPointF(40, field->height() / 2)).toPoint());
    for (const QChar c : QStringLiteral("farol")) {
        QTest::keyClick(window, c.toLatin1());
    }
    settle(900);
    shoot(window, dir + QStringLiteral("/search.png"));
    QTest::keyClick(window, Qt::Key_Escape);

    for (const QString& type : {QStringLiteral("series"), QStringLiteral("live")}) {
        auto* chip = findItem(shell.home, QStringLiteral("typeChip_") + type);
        QTest::mouseClick(
            window, Qt::LeftButton, Qt::NoModifier,
            chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        shoot(window, dir + QStringLiteral("/") + type + QStringLiteral(".png"));
    }

    window->resize(800, 450);
    shoot(window, dir + QStringLiteral("/min_live.png"));
    auto* movieChip = findItem(shell.home, QStringLiteral("typeChip_movie"));
    QTest::mouseClick(
        window, Qt::LeftButton, Qt::NoModifier,
        movieChip->mapToScene(QPointF(movieChip->width() / 2, movieChip->height() / 2)).toPoint());
    shoot(window, dir + QStringLiteral("/min.png"));
    grid->setProperty("contentY", 600);
    shoot(window, dir + QStringLiteral("/min_scrolled.png"));
    return 0;
}

QString markText(const char* name, qint64 from) {
    const qint64 at = posterTiming::markAt(name);
    return at < 0 ? QStringLiteral("-") : QString::number(at - from);
}

// Sign-in and the first page with nothing cached: when the grid's first poster is drawn.
int firstPoster() {
    auto session = signIn();
    posterTiming::mark("sign-in answered");
    const qint64 signedIn = posterTiming::now();
    Shell shell = openHome(session);
    if (!shell.home || !shell.grid) {
        return 1;
    }
    FirstPosterWatch watch(shell.window, shell.grid);
    if (!waitUntil([&] { return watch.drawnAt() >= 0; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "no poster was drawn\n");
        return 1;
    }
    const qint64 drawn = watch.drawnAt();
    const qint64 listed = posterTiming::markAt("listing answered");
    std::printf("sign-in answered to first poster drawn   %lld ms\n",
                static_cast<long long>(drawn - signedIn));
    std::printf("listing answered to first poster drawn   %lld ms\n",
                static_cast<long long>(listed < 0 ? -1 : drawn - listed));
    std::printf(
        "marks after sign-in: home started %s, listing answered %s, home first frame %s, "
        "poster asked %s, poster fetch started %s, poster file ready %s, poster decoded "
        "%s, drawn %lld ms\n",
        qPrintable(markText("home started", signedIn)),
        qPrintable(markText("listing answered", signedIn)),
        qPrintable(markText("home first frame", signedIn)),
        qPrintable(markText("poster asked", signedIn)),
        qPrintable(markText("poster fetch started", signedIn)),
        qPrintable(markText("poster file ready", signedIn)),
        qPrintable(markText("poster decoded", signedIn)), static_cast<long long>(drawn - signedIn));
    printResult({QStringLiteral("signin_to_poster_ms=%1").arg(drawn - signedIn),
                 QStringLiteral("listing_to_poster_ms=%1").arg(listed < 0 ? -1 : drawn - listed),
                 QStringLiteral("listing_ms=%1").arg(markText("listing answered", signedIn)),
                 QStringLiteral("first_frame_ms=%1").arg(markText("home first frame", signedIn)),
                 QStringLiteral("poster_asked_ms=%1").arg(markText("poster asked", signedIn)),
                 QStringLiteral("poster_file_ms=%1").arg(markText("poster file ready", signedIn)),
                 QStringLiteral("poster_decoded_ms=%1").arg(markText("poster decoded", signedIn))});
    return 0;
}

// Steady scrolling through posters already cached: frames per second, memory, decodes.
int scrollGrid(int titles, double speed) {
    auto session = signIn();
    const QStringList urls = posterUrls(session.accessToken, titles);
    fillPosterCache(urls);
    Shell shell = openHome(session);
    if (!shell.home || !shell.grid) {
        return 1;
    }
    QQuickWindow* window = shell.window;
    QQuickItem* grid = shell.grid;
    QObject* catalog = shell.home->property("catalog").value<QObject*>();
    FirstPosterWatch watch(window, grid);
    if (!waitUntil([&] { return watch.drawnAt() >= 0; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "no poster was drawn\n");
        return 1;
    }
    settle(1000);
    const qint64 rssBefore = statusKb("VmRSS:");
    const HeapFigures heapBefore = heapFigures();

    // Steady scrolling: the offset follows the clock, whatever the frame rate.
    int frames = 0;
    // The longest wait between two frames and where the grid stood then: a stall the mean
    // hides (a shader made for something first seen mid-scroll).
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    qint64 longestGap = 0;
    qreal longestAt = 0;
    auto frameCounter = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        ++frames;
        const qint64 gap = sinceFrame.restart();
        if (gap > longestGap) {
            longestGap = gap;
            longestAt = grid->property("contentY").toReal();
        }
    });
    QElapsedTimer scroll;
    scroll.start();
    const double cpuStart = processCpuMs();
    const qreal startY = grid->property("contentY").toReal();
    QTimer ticker;
    ticker.setInterval(4);
    bool atEnd = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qreal end = grid->property("originY").toReal() +
                          grid->property("contentHeight").toReal() - grid->height();
        const qreal target = startY + speed * scroll.elapsed() / 1000.0;
        grid->setProperty("contentY", std::min(target, end));
        // The end of the last page: everything listed, nothing more coming.
        const bool listed =
            grid->property("count").toInt() >= titles ||
            (!catalog->property("hasMore").toBool() && !catalog->property("loadingMore").toBool());
        atEnd = listed && target >= end;
        // Held at the end with pages still to come and none on its way (a page that failed
        // under load): the scroll goes on, as a user's wheel would, so the page is asked again.
        if (!listed && target >= end && !catalog->property("loading").toBool() &&
            !catalog->property("loadingMore").toBool()) {
            grid->setProperty("contentY", end - 1);
        }
    });
    ticker.start();
    while (!atEnd && scroll.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ticker.stop();
    const qint64 scrolledMs = scroll.elapsed();
    const double cpuPerFrame = (processCpuMs() - cpuStart) / std::max(1, frames);
    QObject::disconnect(frameCounter);
    settle(1500);
    const qint64 rssEnd = statusKb("VmRSS:");
    const HeapFigures heapEnd = heapFigures();
    const double fps = frames * 1000.0 / std::max<qint64>(1, scrolledMs);

    std::printf("titles listed          %d of %d\n", grid->property("count").toInt(), titles);
    std::printf("scroll speed           %.0f px/s over %.1f s\n", speed, scrolledMs / 1000.0);
    std::printf("frames while scrolling %d (%.1f per second)\n", frames, fps);
    std::printf(
        "resident memory        %lld KiB before scrolling, %lld KiB at the end (peak %lld KiB)\n",
        static_cast<long long>(rssBefore), static_cast<long long>(rssEnd),
        static_cast<long long>(statusKb("VmHWM:")));
    std::printf("pictures decoded       %d for %d different pictures asked for\n",
                shell.provider->decodeCount(), posterTiming::distinctImagesAsked());
    std::printf("CPU time per frame     %.1f ms\n", cpuPerFrame);
    std::printf("longest frame          %lld ms, at the offset %.0f\n",
                static_cast<long long>(longestGap), longestAt);
    std::printf(
        "allocator              %lld KiB in use and %lld KiB held free before scrolling, "
        "%lld and %lld KiB at the end\n",
        static_cast<long long>(heapBefore.inUseKb), static_cast<long long>(heapBefore.freeKb),
        static_cast<long long>(heapEnd.inUseKb), static_cast<long long>(heapEnd.freeKb));
    printResult({QStringLiteral("fps=%1").arg(fps, 0, 'f', 1),
                 QStringLiteral("cpu_per_frame_ms=%1").arg(cpuPerFrame, 0, 'f', 1),
                 QStringLiteral("longest_frame_ms=%1").arg(longestGap),
                 QStringLiteral("rss_end_kb=%1").arg(rssEnd),
                 QStringLiteral("rss_before_kb=%1").arg(rssBefore),
                 QStringLiteral("heap_end_kb=%1").arg(heapEnd.inUseKb),
                 QStringLiteral("heap_free_end_kb=%1").arg(heapEnd.freeKb),
                 QStringLiteral("heap_before_kb=%1").arg(heapBefore.inUseKb),
                 QStringLiteral("decodes=%1").arg(shell.provider->decodeCount()),
                 QStringLiteral("asked=%1").arg(posterTiming::distinctImagesAsked()),
                 QStringLiteral("listed=%1").arg(grid->property("count").toInt())});
    return atEnd ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the app sets it up.
    limitAllocatorRetention();
    // Before the first window: the user folders below move to a temporary place, and the
    // plain grid it is compared with meets the real shader cache.
    bench::shareShaderCache(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("titles"), QStringLiteral("catalogue size"),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("speed"), QStringLiteral("scroll speed"),
                      QStringLiteral("px/s"), QStringLiteral("2400")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("scroll or first-poster"),
                      QStringLiteral("mode"), QStringLiteral("scroll")});
    parser.addOption(
        {QStringLiteral("shots"), QStringLiteral("screenshot folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("bare"), QStringLiteral("no trending nor continue data")});
    parser.addOption({QStringLiteral("cold-shaders"), QStringLiteral("no shader cache")});
    parser.process(app);
    // The marks and the count of pictures asked for are taken only with their category on.
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.timing.poster.debug=true"));

    TempUserDirs dirs;
    const bool shots = parser.isSet(QStringLiteral("shots"));
    const int titles = shots ? 60 : parser.value(QStringLiteral("titles")).toInt();
    GatewayThread gateway(titles, !parser.isSet(QStringLiteral("bare")));
    keepSessionInMemory();
    try {
        if (shots) {
            return takeShots(parser.value(QStringLiteral("shots")));
        }
        if (parser.value(QStringLiteral("mode")) == QLatin1String("first-poster")) {
            return firstPoster();
        }
        return scrollGrid(titles, parser.value(QStringLiteral("speed")).toDouble());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
