// Sign-in to the first poster of the home grid drawn, in the app's real path: the app's
// window and root (version gate, session gate, sign-in form) made first, as at a start,
// then the demo account signed in through the form and its first profile picked on the
// profile screen, as a user would. Beside it, the plain baseline: the same poster links
// fetched in parallel with curl from the same kind of gateway. Both run alternately, each
// against a development gateway of its own started cold ("--port 0"):
//   xvfb-run -a -s "-screen 0 1600x900x24" build/bench/bench_signin_poster_bench [RUNS]
// Each app run is a process of its own (this program with --app-run), so nothing is warm
// from the previous run but the file and shader caches. It prints, per run and as medians, the
// app's time from the sign-in press to the first poster of the grid on screen, the baseline's time
// for the same links, their ratio, and the app's marks on the way (profile screen shown, profile
// picked, home started, listing answered, home first frame, poster asked, file ready, decoded).
#include <QtQml/qqmlextensionplugin.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <memory>

#include "bench_gateway.h"
#include "bench_stats.h"
#include "home_bench_common.h"
#include "model/catalog_item_model.h"
#include "platform/qml_network_limits.h"
#include "platform/window_shell.h"
#include "player_app.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/poster_timing.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/auth_service.h"
#include "service/gateway/catalog_service.h"
#include "test_protection.h"
#include "utils/app_settings.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

using namespace corvane;
using corvane::bench::findItem;

namespace {

constexpr auto kStepLimit = std::chrono::seconds(30);

template <typename Cond>
bool waitFor(Cond cond, std::chrono::milliseconds limit = kStepLimit) {
    QDeadlineTimer deadline(limit);
    while (!cond()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool shownItem(QQuickItem* root, const QString& name) {
    auto* item = findItem(root, name);
    return item && item->isVisible() && item->width() > 0;
}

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

// Grid cells (not the header's banner or row, nor the footer) and whether one shows its
// poster.
int gridCells(QQuickItem* grid, bool* posterShown) {
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    auto* header = grid->property("headerItem").value<QQuickItem*>();
    auto* footer = grid->property("footerItem").value<QQuickItem*>();
    int cells = 0;
    if (!content) {
        return 0;
    }
    for (auto* cell : content->childItems()) {
        if (cell == header || cell == footer || !cell->isVisible()) {
            continue;
        }
        ++cells;
        if (posterShown && !*posterShown && posterReadyUnder(cell)) {
            *posterShown = true;
        }
    }
    return cells;
}

// The time (timing clock) of the first frame on screen that held a grid poster: checked as
// the frame's state is taken over, stamped when that frame is swapped.
class FirstGridPosterWatch {
public:
    explicit FirstGridPosterWatch(QQuickWindow* window) {
        m_sync = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this, window] {
                if (m_pending) {
                    return;
                }
                if (!m_grid) {
                    m_grid = findItem(window->contentItem(), QStringLiteral("catalogGrid"));
                }
                if (m_grid) {
                    bool shown = false;
                    const int cells = gridCells(m_grid, &shown);
                    if (shown) {
                        m_cells = cells;
                        m_pending = true;
                    }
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
    ~FirstGridPosterWatch() {
        QObject::disconnect(m_sync);
        QObject::disconnect(m_swap);
    }
    qint64 drawnAt() const { return m_drawnAt.load(); }
    int cells() const { return m_cells; }
    QQuickItem* grid() const { return m_grid; }

private:
    QMetaObject::Connection m_sync;
    QMetaObject::Connection m_swap;
    QPointer<QQuickItem> m_grid;
    bool m_pending = false;
    int m_cells = 0;
    std::atomic<qint64> m_drawnAt{-1};
};

struct Gateway {
    QProcess process;
    quint16 port = 0;

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("CORVANE_DEVGATEWAY_LIST_PORT"), QStringLiteral("0"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                      {QStringLiteral("--port"), QStringLiteral("0")});
        port = bench::gatewayPort(process, std::chrono::seconds(15));
        if (port == 0) {
            return false;
        }
        AppSettings::setGatewayBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        return true;
    }
    ~Gateway() {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

// Per-user folders of one run: no stored session, an empty image cache.
class RunDirs {
public:
    RunDirs() {
        qputenv("APPDATA", m_dir.path().toUtf8());
        qputenv("LOCALAPPDATA", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

struct AppRun {
    bool ok = false;    // only in the parent
    double total = -1;  // sign-in press -> first grid poster drawn
    int cells = 0;
    QStringList posterUrls;
    QHash<QString, double> marks;  // ms after the press
};

const char* const kMarks[] = {"profiles shown",    "profile picked", "session accepted",
                              "home building",     "home started",   "home first frame",
                              "listing answered",  "poster asked",   "poster fetch started",
                              "poster file ready", "poster decoded"};

void clickCentre(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// One run of the app's path in this process; prints what the parent reads.
int runApp() {
    AppRun run;
    Gateway gateway;
    if (!gateway.start()) {
        std::fprintf(stderr, "signin_poster_bench: the development gateway did not start\n");
        return 1;
    }
    RunDirs dirs;
    BoundedNetworkAccessManagerFactory networkFactory;
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->setNetworkAccessManagerFactory(&networkFactory);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageProviders(*engine);
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/PlayerApp.qml")));
    auto* window = engine->rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "signin_poster_bench: no window\n");
        return 1;
    }
    auto* shell = WindowShell::instance();
    shell->setWindow(window);
    shell->configureAtStart();
    shell->show();
    shell->focus();
    PlayerApp::maximizeAfterFirstFrame(window);
    QQuickItem* root = window->contentItem();
    if (!waitFor([&] { return shownItem(root, QStringLiteral("loginPanel")); })) {
        std::fprintf(stderr, "signin_poster_bench: the sign-in form did not show\n");
        return 1;
    }
    // The window settles (shown, maximised, focused) before the user types.
    settle(2000);
    findItem(root, QStringLiteral("loginField"))->setProperty("text", QStringLiteral("demo"));
    findItem(root, QStringLiteral("passwordField"))
        ->setProperty("text", QStringLiteral("demo1234"));
    FirstGridPosterWatch watch(window);
    const qint64 pressedAt = posterTiming::now();
    clickCentre(window, findItem(root, QStringLiteral("loginSubmit")));
    // The first profile, picked as soon as its card is on screen.
    QQuickItem* card = nullptr;
    if (!waitFor([&] {
            card = findItem(root, QStringLiteral("profileCard0"));
            return (card && card->isVisible() && card->width() > 0 && window->isExposed()) ||
                   watch.grid();
        })) {
        std::fprintf(stderr, "signin_poster_bench: no profile screen after the sign-in\n");
        return 1;
    }
    // Set on the render thread while a connection below lives; they outlive it.
    std::atomic<bool> synced{false};
    std::atomic<bool> shown{false};
    if (!watch.grid() && card) {
        posterTiming::mark("profiles shown");
        // One frame with the screen on it, as a user sees it before clicking: a frame whose
        // state was taken after the card was there, not one already being drawn.
        const auto sync = QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [&] { synced = true; },
            Qt::DirectConnection);
        const auto swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (synced) {
                    shown = true;
                }
            },
            Qt::DirectConnection);
        window->update();
        waitFor([&] { return shown.load(); });
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        posterTiming::mark("profile picked");
        clickCentre(window, card);
    }
    if (!waitFor([&] { return watch.drawnAt() >= 0; })) {
        std::fprintf(stderr, "signin_poster_bench: no grid poster was drawn\n");
        return 1;
    }
    run.total = double(watch.drawnAt() - pressedAt);
    run.cells = watch.cells();
    for (const char* name : kMarks) {
        const qint64 at = posterTiming::markAt(name);
        if (at >= 0) {
            run.marks.insert(QString::fromLatin1(name), double(at - pressedAt));
        }
    }
    // The links the grid's first cells show, in listing order.
    QObject* catalog =
        findItem(root, QStringLiteral("homeView"))->property("catalog").value<QObject*>();
    auto* items = catalog ? catalog->property("items").value<QObject*>() : nullptr;
    const int count = items ? items->property("count").toInt() : 0;
    for (int i = 0; i < count && run.posterUrls.size() < run.cells; ++i) {
        QVariant item;
        QMetaObject::invokeMethod(items, "itemAt", Q_RETURN_ARG(QVariant, item), Q_ARG(int, i));
        const QString url = item.value<CatalogItemModel>().posterUrl.value_or(QString());
        if (!url.isEmpty()) {
            run.posterUrls.append(url);
        }
    }
    std::printf("total %.1f\ncells %d\n", run.total, run.cells);
    for (auto it = run.marks.cbegin(); it != run.marks.cend(); ++it) {
        std::printf("mark %.1f %s\n", it.value(), qPrintable(it.key()));
    }
    for (const QString& url : run.posterUrls) {
        std::printf("url %s\n", qPrintable(url));
    }
    std::fflush(stdout);
    return 0;
}

// Runs one app run as a child process and reads its lines.
AppRun spawnAppRun(const QString& self) {
    AppRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--app-run")});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        child.kill();
        return run;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("total "))) {
            run.total = text.mid(6).toDouble();
        } else if (text.startsWith(QLatin1String("cells "))) {
            run.cells = text.mid(6).toInt();
        } else if (text.startsWith(QLatin1String("mark "))) {
            const QString rest = text.mid(5);
            const qsizetype space = rest.indexOf(QLatin1Char(' '));
            run.marks.insert(rest.mid(space + 1), rest.left(space).toDouble());
        } else if (text.startsWith(QLatin1String("url "))) {
            run.posterUrls.append(text.mid(4));
        }
    }
    run.ok = run.total >= 0;
    return run;
}

// The same number of poster links, from a cold gateway of their own, fetched by curl in
// parallel: the listing is asked first (untimed) for this gateway's links.
double runBaseline(int posters) {
    Gateway gateway;
    if (!gateway.start()) {
        return -1;
    }
    AuthService auth;
    AuthSessionModel session =
        test::runTask(auth.login(QStringLiteral("demo"), QStringLiteral("demo1234")));
    if (!session.profiles.isEmpty()) {
        session = test::runTask(auth.selectProfile(session.profiles.first()));
    }
    const CatalogService service;
    const auto items = test::runTask(service.list(session.accessToken, QStringLiteral("movie"), 0,
                                                  QStringLiteral("rating_desc"), QString(),
                                                  std::nullopt, false, false));
    QStringList args{QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-immediate"),
                     QStringLiteral("--parallel-max"),
                     QStringLiteral("50"),
                     QStringLiteral("-s"),
                     QStringLiteral("--fail")};
    int taken = 0;
    for (const auto& item : items) {
        if (taken >= posters) {
            break;
        }
        if (item.posterUrl && !item.posterUrl->isEmpty()) {
            args << QStringLiteral("-o") << QStringLiteral("/dev/null") << *item.posterUrl;
            ++taken;
        }
    }
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(30000);
    const double ms = t.nsecsElapsed() / 1e6;
    return curl.exitCode() == 0 && taken > 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "signin_poster_bench: no X display; run it as\n"
                     "  xvfb-run -a -s \"-screen 0 1600x900x24\" %s [RUNS]\n",
                     argv[0]);
        return 2;
    }
    const bool appRun = argc > 1 && QByteArray(argv[1]) == "--app-run";
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.timing.poster.debug=true"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The session is kept under a key in memory: no keyring is asked on a bench machine.
    SessaoService::instance().useStorage(
        SessionStorageService(std::make_shared<test::TestProtection>()));
    if (appRun) {
        return runApp();
    }
    // One cache folder for every run: Mesa's compiled shaders, as on any machine after the
    // first start. The per-user data (session, image cache) starts empty each run.
    QTemporaryDir caches;
    qputenv("XDG_CACHE_HOME", caches.path().toUtf8());
    const QString self = QCoreApplication::applicationFilePath();

    QList<double> appTotals, baseTotals, ratios;
    QHash<QString, QList<double>> marks;
    // One unrecorded round first: file caches, shader caches.
    for (int i = -1; i < runs; ++i) {
        const AppRun a = spawnAppRun(self);
        if (!a.ok) {
            std::fprintf(stderr, "signin_poster_bench: the app's run failed\n");
            return 1;
        }
        const double b = runBaseline(std::max(1, int(a.posterUrls.size())));
        if (b < 0) {
            std::fprintf(stderr, "signin_poster_bench: the baseline's fetch failed\n");
            return 1;
        }
        if (i < 0) {
            continue;
        }
        appTotals << a.total;
        baseTotals << b;
        ratios << a.total / b;
        for (auto it = a.marks.cbegin(); it != a.marks.cend(); ++it) {
            marks[it.key()] << it.value();
        }
        std::printf("run %d: app %.0f ms, baseline %.0f ms (%lld posters), ratio %.2fx\n", i + 1,
                    a.total, b, static_cast<long long>(a.posterUrls.size()), a.total / b);
        std::fflush(stdout);
    }
    std::printf("\nMedians of %d alternating runs\n", runs);
    std::printf("sign-in -> first grid poster drawn (app)       %8.0f ms\n",
                bench::median(appTotals));
    std::printf("the same poster links, curl --parallel (plain)  %8.0f ms\n",
                bench::median(baseTotals));
    std::printf(
        "ratio                                           %8.2fx (median of the runs' "
        "ratios %.2fx)\n",
        bench::median(appTotals) / bench::median(baseTotals), bench::median(ratios));
    std::printf("\nThe app's marks (median ms after the sign-in press):\n");
    for (const char* name : kMarks) {
        const auto list = marks.value(QString::fromLatin1(name));
        if (!list.isEmpty()) {
            std::printf("  %-22s %8.0f\n", name, bench::median(list));
        }
    }
    return 0;
}
