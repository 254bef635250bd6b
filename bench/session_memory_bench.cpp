// Memory over a long session: the app's home screen (real QML, the app's network factory and
// image providers) against a development gateway process of its own, driven as a user does.
//   session_memory_bench [--rounds 30] [--play-seconds 5] [--no-play] [--grid-cycles 5]
//                        [--titles 500] [--warmup 5] [--media DIR] [--gateway-port P]
//                        [--trim] [--gc] [--against BINARY] [--heap-exit] [--shots DIR]
// A round: a click on the home grid's first card, the title page loaded and drawn, its play
// button pressed, the first video frame, PLAY-SECONDS of playback, the player closed, the
// title page closed, one second of rest; then the resident memory and the allocator's own
// figures (bytes in use, bytes held free) are read. A grid cycle scrolls the home grid to
// the end of every title and back. It prints each reading and the growth per round and per
// cycle after the warm-up (least squares over the readings after it).
// --trim returns the allocator's free pages (malloc_trim) before each reading, to tell the
// memory held free by glibc's arenas from memory in use; MALLOC_ARENA_MAX in the
// environment is passed on. --gc has the QML engine collect its garbage before each
// reading, which takes the collector's timing out of the figures. --against runs BINARY (an older
// build of this benchmark) with the same arguments, one after the other with this one against the
// same gateway, and prints both. --heap-exit leaves without freeing anything, for a heap profiler:
//   heaptrack session_memory_bench --gateway-url URL --rounds 10 --heap-exit  (and 20)
//   heaptrack_print -d <10-round file> <20-round file>   what twice the rounds kept more
// --shots DIR saves the home screen and the loaded title page as home.png and title.png.
// Run under a display (Xvfb) with OpenGL, as the player benchmarks: the play is real.
#include <QtQml/qqmlextensionplugin.h>
#include <malloc.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>

#include "bench_stats.h"
#include "home_bench_common.h"
#include "model/auth_session_model.h"
#include "platform/allocator_limits.h"
#include "platform/mpv/mpv_engine.h"
#include "platform/mpv/mpv_video_item.h"
#include "platform/qml_network_limits.h"
#include "platform/window_shell.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/auth_service.h"
#include "test_env.h"
#include "test_protection.h"
#include "utils/app_settings.h"
#include "view/player/player_view_state.h"
#include "view/shell/navigator.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

using namespace corvane;
using namespace corvane::test;
using namespace corvane::bench;

namespace {

// The events of the loop, and the objects given up meanwhile: this program turns the loop
// by hand, which alone never reaches the deletes the app's own loop would carry out.
void turnLoop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename Cond>
bool waitFor(Cond cond, std::chrono::milliseconds limit) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limit.count()) {
            return cond();
        }
        turnLoop();
    }
    return true;
}

// Runs the event loop for ms, whatever happens meanwhile.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        turnLoop();
    }
}

bool nextFrame(QQuickWindow* window) {
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    const bool ok = waitFor([&] { return swapped; }, std::chrono::seconds(10));
    QObject::disconnect(c);
    return ok;
}

void clickCentre(QQuickWindow* window, QQuickItem* item) {
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

struct Reading {
    double rssMb = 0;
    double inUseMb = 0;  // allocated by malloc and not freed (arenas and mapped blocks)
    double freeMb = 0;   // held by the arenas, free
};

Reading readMemory(bool trim) {
    if (trim) {
        malloc_trim(0);
    }
    const struct mallinfo2 info = mallinfo2();
    Reading r;
    r.rssMb = bench::statusKb("VmRSS:") / 1024.0;
    r.inUseMb = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    r.freeMb = double(info.fordblks) / (1024.0 * 1024.0);
    return r;
}

// The slope of the least-squares line through the values (per step); 0 with fewer than two.
double slope(const QList<double>& ys) {
    const qsizetype n = ys.size();
    if (n < 2) {
        return 0;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sx += double(i);
        sy += ys[i];
        sxx += double(i) * double(i);
        sxy += double(i) * ys[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

struct Options {
    int rounds = 30;
    int playSeconds = 5;
    bool play = true;
    int gridCycles = 5;
    int titles = 500;
    int warmup = 5;
    bool trim = false;
    bool heapExit = false;
    bool gc = false;
    QString shots;  // a folder for screenshots of the home and the title page, when set
};

class Session {
public:
    bool open(const AuthSessionModel& session) {
        m_engine.setNetworkAccessManagerFactory(&m_networkFactory);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installImageProviders(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(kHomeHostQml, QUrl(QStringLiteral("qrc:/bench/SessionMemoryBench.qml")));
        QObject* root = component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue(session)}});
        m_window = qobject_cast<QQuickWindow*>(root);
        if (!m_window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        WindowShell::instance()->setWindow(m_window);
        m_navigator = m_window->property("navigator").value<Navigator*>();
        auto* host = findItem(m_window->contentItem(), QStringLiteral("host"));
        waitFor([&] { return findItem(host, QStringLiteral("homeView")); },
                std::chrono::seconds(10));
        m_home = findItem(host, QStringLiteral("homeView"));
        m_grid = findItem(m_home, QStringLiteral("catalogGrid"));
        return m_navigator && m_grid &&
               waitFor([&] { return m_grid->property("count").toInt() > 0; },
                       std::chrono::seconds(20));
    }

    // One round from the home screen back to it; false with what went wrong on stderr.
    bool round(const Options& options) {
        QQuickItem* card = firstCard();
        if (!card) {
            return fail("no card on the home grid");
        }
        clickCentre(m_window, card);
        if (!waitFor([&] { return m_navigator->depth() == 2; }, std::chrono::seconds(10))) {
            return fail("the title page did not open");
        }
        QPointer<QQuickItem> page = m_navigator->currentItem();
        QPointer<QObject> state = page->property("viewState").value<QObject*>();
        if (!state || !waitFor(
                          [&] {
                              return state &&
                                     state->property("phase").toString() == QLatin1String("loaded");
                          },
                          std::chrono::seconds(20))) {
            return fail("the title page did not load");
        }
        nextFrame(m_window);
        settle(300);
        if (!options.shots.isEmpty()) {
            settle(1500);
            m_window->grabWindow().save(options.shots + QStringLiteral("/title.png"));
        }
        if (options.play && !playFromPage(page, options.playSeconds)) {
            return false;
        }
        QMetaObject::invokeMethod(state, "closeDetail");
        if (!waitFor([&] { return m_navigator->depth() == 1 && !page; },
                     std::chrono::seconds(10))) {
            std::fprintf(stderr, "depth %d, page %s\n", m_navigator->depth(),
                         page ? "kept" : "gone");
            return fail("the title page did not close");
        }
        settle(1000);
        return true;
    }

    // To the end of every title and back to the top, a screen height per frame.
    bool gridCycle(int titles) {
        QObject* catalog = m_home->property("catalog").value<QObject*>();
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qreal end = m_grid->property("originY").toReal() +
                              m_grid->property("contentHeight").toReal() - m_grid->height();
            const qreal y = m_grid->property("contentY").toReal();
            const bool listed = m_grid->property("count").toInt() >= titles ||
                                (!catalog->property("hasMore").toBool() &&
                                 !catalog->property("loadingMore").toBool() &&
                                 !catalog->property("loading").toBool());
            if (listed && y >= end - 0.5) {
                break;
            }
            if (clock.elapsed() > 180000) {
                return fail("the grid did not reach its end");
            }
            // Held at the end while a page is still to come: a step back, as a wheel would.
            const qreal next = y >= end - 0.5 && !listed ? end - 1 : std::min(end, y + 450);
            m_grid->setProperty("contentY", next);
            nextFrame(m_window);
        }
        const qreal top = m_grid->property("originY").toReal();
        while (m_grid->property("contentY").toReal() > top + 0.5) {
            m_grid->setProperty("contentY",
                                std::max(top, m_grid->property("contentY").toReal() - 450));
            nextFrame(m_window);
        }
        settle(1500);
        return true;
    }

    // With --gc the QML engine collects its garbage first: what is still held, not what a
    // collection that has not run yet would give back.
    Reading read(const Options& options) {
        if (options.gc) {
            m_engine.collectGarbage();
            settle(200);
        }
        return readMemory(options.trim);
    }

    void grabWindow(const QString& path) { m_window->grabWindow().save(path); }

private:
    static bool fail(const char* what) {
        std::fprintf(stderr, "session_memory_bench: %s\n", what);
        return false;
    }

    // The grid's first card (a cell of the grid, not of its header), scrolled into view.
    QQuickItem* firstCard() {
        m_grid->setProperty("contentY", m_grid->property("originY"));
        nextFrame(m_window);
        auto* content = m_grid->property("contentItem").value<QQuickItem*>();
        QQuickItem* first = nullptr;
        // The home may list its titles again on the way back: the first card is awaited.
        waitFor(
            [&] {
                auto* header = m_grid->property("headerItem").value<QQuickItem*>();
                for (auto* cell : content->childItems()) {
                    if (cell == header || !cell->isVisible() ||
                        !findItem(cell, QStringLiteral("catalogCardArea"))) {
                        continue;
                    }
                    if (!first || cell->y() < first->y() ||
                        (cell->y() == first->y() && cell->x() < first->x())) {
                        first = cell;
                    }
                }
                return first != nullptr;
            },
            std::chrono::seconds(15));
        if (!first) {
            return nullptr;
        }
        // Below the app bar, wherever the header leaves the first row.
        const qreal top = m_grid->property("originY").toReal();
        m_grid->setProperty("contentY", std::max(top, first->y() - 250));
        nextFrame(m_window);
        return findItem(first, QStringLiteral("catalogCardArea"));
    }

    bool playFromPage(QQuickItem* page, int seconds) {
        auto* button = findItem(page, QStringLiteral("detailPlayButton"));
        if (!button || !button->isVisible()) {
            return fail("the title page shows no play button");
        }
        clickCentre(m_window, button);
        if (!waitFor([&] { return m_navigator->depth() == 3; }, std::chrono::seconds(10))) {
            return fail("the player did not open");
        }
        QQuickItem* view = m_navigator->currentItem();
        QPointer<PlayerViewState> player = view->property("playerState").value<PlayerViewState*>();
        auto* video = view->findChild<MpvVideoItem*>(QStringLiteral("playerVideoItem"));
        if (!player || !video) {
            return fail("the player screen has no video item");
        }
        bool shown = false;
        QObject::connect(video, &MpvVideoItem::firstFrameRendered, video, [&] { shown = true; });
        if (!waitFor([&] { return shown || !player || player->hasPlaybackError(); },
                     std::chrono::seconds(30)) ||
            !shown) {
            return fail("no video frame was shown");
        }
        settle(seconds * 1000);
        QPointer<MpvEngine> engine(player->engine());
        player->closePlayer();
        if (!waitFor([&] { return m_navigator->depth() == 2 && !engine; },
                     std::chrono::seconds(15))) {
            return fail("the player did not close");
        }
        return true;
    }

    BoundedNetworkAccessManagerFactory m_networkFactory;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    Navigator* m_navigator = nullptr;
    QQuickItem* m_home = nullptr;
    QQuickItem* m_grid = nullptr;
};

void printReading(const char* what, int n, const Reading& r) {
    std::printf("%s %2d  rss %7.1f MiB  heap in use %7.1f MiB  held free %6.1f MiB\n", what, n,
                r.rssMb, r.inUseMb, r.freeMb);
    std::fflush(stdout);
}

void printGrowth(const char* what, const QList<Reading>& readings, int warmup) {
    QList<double> rss, inUse;
    for (qsizetype i = std::min<qsizetype>(warmup, readings.size() - 1); i < readings.size(); ++i) {
        rss << readings[i].rssMb;
        inUse << readings[i].inUseMb;
    }
    std::printf("result: %s_rss_mib_per_step=%.2f %s_heap_mib_per_step=%.2f %s_steps=%lld\n", what,
                slope(rss), what, slope(inUse), what, static_cast<long long>(rss.size()));
    std::fflush(stdout);
}

// One measuring process against the gateway at `url`.
int runChild(const QString& url, const Options& options) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TempUserDirs dirs;
    AppSettings::setGatewayBaseUrl(QUrl(url));
    SessaoService::instance().useStorage(SessionStorageService(std::make_shared<TestProtection>()));
    AuthService auth;
    AuthSessionModel signedIn =
        runTask(auth.login(QStringLiteral("demo"), QStringLiteral("demo1234")));
    if (!signedIn.profiles.isEmpty()) {
        signedIn = runTask(auth.selectProfile(signedIn.profiles.first()));
    }
    Session session;
    if (!session.open(signedIn)) {
        std::fprintf(stderr, "session_memory_bench: the home screen did not open\n");
        return 1;
    }
    settle(2000);
    if (!options.shots.isEmpty()) {
        QDir().mkpath(options.shots);
        settle(5000);  // the row's and the grid's posters drawn
        session.grabWindow(options.shots + QStringLiteral("/home.png"));
    }
    QList<Reading> rounds{session.read(options)};
    printReading("round", 0, rounds.last());
    for (int i = 1; i <= options.rounds; ++i) {
        if (!session.round(options)) {
            return 1;
        }
        rounds << session.read(options);
        printReading("round", i, rounds.last());
    }
    QList<Reading> cycles{session.read(options)};
    printReading("cycle", 0, cycles.last());
    for (int i = 1; i <= options.gridCycles; ++i) {
        if (!session.gridCycle(options.titles)) {
            return 1;
        }
        cycles << session.read(options);
        printReading("cycle", i, cycles.last());
    }
    if (options.rounds > 0) {
        printGrowth(options.play ? "round" : "round_no_play", rounds, options.warmup);
    }
    if (options.gridCycles > 0) {
        // The first cycle decodes and lists everything once; growth is counted after it.
        printGrowth("cycle", cycles, 1);
    }
    if (options.heapExit) {
        // Out without unwinding: a heap profiler's "leaked" is then all that was held at
        // the end, and two runs of different lengths differ by what the rounds kept.
        std::fflush(stdout);
        std::exit(0);
    }
    return 0;
}

// The development gateway on a port of its own (0: any free one), with the media and the
// catalogue's size; gives its URL, or an empty one.
QString startGateway(QProcess& gateway, quint16 port, const QString& media, int titles) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (titles > 60) {
        env.insert(QStringLiteral("CORVANE_DEVGATEWAY_EXTRA_MOVIES"), QString::number(titles - 60));
    }
    env.insert(QStringLiteral("CORVANE_DEVGATEWAY_LIST_PORT"), QStringLiteral("0"));
    gateway.setProcessEnvironment(env);
    gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                  {QStringLiteral("--port"), QString::number(port), QStringLiteral("--media"),
                   media, QStringLiteral("--import-step-ms"), QStringLiteral("0")});
    static const QRegularExpression listening(
        QStringLiteral(R"(listening on (http://127\.0\.0\.1:\d+))"));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && gateway.state() != QProcess::NotRunning) {
        gateway.waitForReadyRead(200);
        out += gateway.readAllStandardOutput();
        const auto m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            return m.captured(1);
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // As the app starts.
    limitAllocatorRetention();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("title page rounds"),
                      QStringLiteral("n"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("play-seconds"), QStringLiteral("playback per round"),
                      QStringLiteral("s"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("no-play"), QStringLiteral("rounds without the play")});
    parser.addOption({QStringLiteral("grid-cycles"), QStringLiteral("grid scrolls to the end"),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("titles"), QStringLiteral("catalogue size"),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("warmup"), QStringLiteral("rounds left out of the growth"),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("trim"), QStringLiteral("malloc_trim before each reading")});
    parser.addOption(
        {QStringLiteral("gc"), QStringLiteral("QML garbage collected before each reading")});
    parser.addOption({QStringLiteral("heap-exit"),
                      QStringLiteral("leave without freeing (for a heap profile)")});
    parser.addOption({QStringLiteral("shots"),
                      QStringLiteral("screenshots of the home and the title page"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("media"), QStringLiteral("media folder for the gateway"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("gateway-port"), QStringLiteral("gateway port (0: free)"),
                      QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("gateway-url"), QStringLiteral("a gateway already running"),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("against"), QStringLiteral("an older build to run beside"),
                      QStringLiteral("binary")});
    parser.process(app);
    Options options;
    options.rounds = parser.value(QStringLiteral("rounds")).toInt();
    options.playSeconds = parser.value(QStringLiteral("play-seconds")).toInt();
    options.play = !parser.isSet(QStringLiteral("no-play"));
    options.gridCycles = parser.value(QStringLiteral("grid-cycles")).toInt();
    options.titles = parser.value(QStringLiteral("titles")).toInt();
    options.warmup = parser.value(QStringLiteral("warmup")).toInt();
    options.trim = parser.isSet(QStringLiteral("trim"));
    options.heapExit = parser.isSet(QStringLiteral("heap-exit"));
    options.gc = parser.isSet(QStringLiteral("gc"));
    options.shots = parser.value(QStringLiteral("shots"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*.warning=false"));

    if (parser.isSet(QStringLiteral("gateway-url"))) {
        return runChild(parser.value(QStringLiteral("gateway-url")), options);
    }

    QTemporaryDir madeMedia;
    QString media = parser.value(QStringLiteral("media"));
    if (media.isEmpty()) {
        media = madeMedia.path();
        if (QProcess::execute(QStringLiteral(CORVANE_MAKE_MEDIA_SCRIPT), {media}) != 0) {
            std::fprintf(stderr, "session_memory_bench: the media could not be made\n");
            return 1;
        }
    }
    QProcess gateway;
    const QString url =
        startGateway(gateway, quint16(parser.value(QStringLiteral("gateway-port")).toUInt()), media,
                     options.titles);
    if (url.isEmpty()) {
        std::fprintf(stderr, "session_memory_bench: the development gateway did not start\n");
        return 1;
    }
    std::printf("gateway %s, media %s\n", qPrintable(url), qPrintable(media));
    std::fflush(stdout);

    QStringList programs{QCoreApplication::applicationFilePath()};
    if (parser.isSet(QStringLiteral("against"))) {
        programs.prepend(parser.value(QStringLiteral("against")));
    }
    QStringList childArgs = app.arguments().mid(1);
    for (const QString& own : {QStringLiteral("--against"), QStringLiteral("--media"),
                               QStringLiteral("--gateway-port")}) {
        const qsizetype at = childArgs.indexOf(own);
        if (at >= 0) {
            childArgs.remove(at, std::min<qsizetype>(2, childArgs.size() - at));
        }
    }
    childArgs << QStringLiteral("--gateway-url") << url;
    int failed = 0;
    QStringList results;
    for (const QString& program : programs) {
        std::printf("== %s\n", qPrintable(program));
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, childArgs);
        child.waitForStarted();
        QByteArray pending;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            child.waitForReadyRead(500);
            const QByteArray chunk = child.readAllStandardOutput();
            std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
            std::fflush(stdout);
            pending += chunk;
        }
        for (const QByteArray& line : pending.split('\n')) {
            if (line.startsWith("result: ")) {
                results << QFileInfo(program).fileName() + QStringLiteral(" (") + program +
                               QStringLiteral("): ") + QString::fromUtf8(line.mid(8));
            }
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            ++failed;
        }
    }
    gateway.terminate();
    gateway.waitForFinished(5000);
    std::printf("\nGrowth after the warm-up (MiB per round, per grid cycle):\n");
    for (const QString& r : results) {
        std::printf("  %s\n", qPrintable(r));
    }
    return failed ? 1 : 0;
}
