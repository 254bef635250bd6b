// The home grid with a large catalogue from the development gateway in-process:
//   home_grid_bench [--titles N] [--speed px/s]      frames per second while scrolling at a
//       steady speed, resident memory after reaching the end, time from sign-in to the
//       first poster drawn
//   home_grid_bench --shots <dir>                    screenshots of the home screen
//   --bare: without the banner's and the row's data (the grid and the strip only)
// Run under a display (Xvfb); the window is 1600x900 unless a shot says otherwise.
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "platform/window_shell.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/auth_service.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_starting_state.h"
#include "test_env.h"
#include "test_protection.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

using namespace corvane;
using namespace corvane::test;

namespace {

const char* kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

ApplicationWindow {
    property var session
    width: 1600
    height: 900
    visible: true
    color: Theme.pageBackground
    flags: Qt.Window | Qt.FramelessWindowHint
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.textPrimary
    font.family: Theme.fontFamily
    NavigatorHost {
        objectName: "host"
        anchors.fill: parent
        focus: true
        initialComponent: "HomeView"
        initialProperties: ({ session: session })
    }
}
)";

qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (auto* child : root->childItems()) {
        if (auto* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

bool anyPosterShown(QQuickItem* root) {
    if (root->objectName() == QLatin1String("posterImage") && root->isVisible() &&
        root->property("status").toInt() == 1 /* Image.Ready */) {
        return true;
    }
    for (auto* child : root->childItems()) {
        if (anyPosterShown(child)) {
            return true;
        }
    }
    return false;
}

AuthSessionModel signIn() {
    AuthService auth;
    AuthSessionModel session =
        runTask(auth.login(QStringLiteral("demo"), QStringLiteral("demo1234")));
    if (!session.profiles.isEmpty()) {
        session = runTask(auth.selectProfile(session.profiles.first()));
    }
    return session;
}

struct Shell {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    QQuickItem* home = nullptr;
};

Shell openHome(const AuthSessionModel& session) {
    Shell shell;
    shell.engine = std::make_unique<QQmlApplicationEngine>();
    shell.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageProviders(*shell.engine);
    QQmlComponent component(shell.engine.get());
    component.setData(kRootQml, QUrl(QStringLiteral("qrc:/bench/HomeGridBench.qml")));
    QObject* root = component.createWithInitialProperties(
        {{QStringLiteral("session"), QVariant::fromValue(session)}});
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return shell;
    }
    shell.window = qobject_cast<QQuickWindow*>(root);
    if (auto* ws = WindowShell::instance()) {
        ws->setWindow(shell.window);
    }
    auto* host = findItem(shell.window->contentItem(), QStringLiteral("host"));
    waitUntil([&] { return host && findItem(host, QStringLiteral("homeView")); },
              std::chrono::seconds(5));
    shell.home = findItem(host, QStringLiteral("homeView"));
    return shell;
}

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
    auto* grid = findItem(shell.home, QStringLiteral("catalogGrid"));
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

int benchmark(int titles, double speed) {
    QElapsedTimer clock;
    clock.start();
    auto session = signIn();
    const qint64 signedIn = clock.elapsed();
    Shell shell = openHome(session);
    if (!shell.home) {
        return 1;
    }
    QQuickWindow* window = shell.window;
    qint64 firstPoster = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (firstPoster < 0 && anyPosterShown(window->contentItem())) {
            firstPoster = clock.elapsed();
        }
    });
    if (!waitUntil([&] { return firstPoster >= 0; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "no poster was drawn\n");
        return 1;
    }
    auto* grid = findItem(shell.home, QStringLiteral("catalogGrid"));
    settle(1000);
    const qint64 rssBefore = statusKb("VmRSS:");

    // Steady scrolling: the offset follows the clock, whatever the frame rate.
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
        atEnd = grid->property("count").toInt() >= titles && target >= end;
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

    std::printf("titles listed          %d of %d\n", grid->property("count").toInt(), titles);
    std::printf("sign-in                %lld ms\n", static_cast<long long>(signedIn));
    std::printf("sign-in to first poster %lld ms\n", static_cast<long long>(firstPoster));
    std::printf("scroll speed           %.0f px/s over %.1f s\n", speed, scrolledMs / 1000.0);
    std::printf("frames while scrolling %d (%.1f per second)\n", frames,
                frames * 1000.0 / std::max<qint64>(1, scrolledMs));
    std::printf(
        "resident memory        %lld KiB before scrolling, %lld KiB at the end (peak %lld KiB)\n",
        static_cast<long long>(rssBefore), static_cast<long long>(rssEnd),
        static_cast<long long>(statusKb("VmHWM:")));
    return atEnd ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("titles"), QStringLiteral("catalogue size"),
                      QStringLiteral("n"), QStringLiteral("2000")});
    parser.addOption({QStringLiteral("speed"), QStringLiteral("scroll speed"),
                      QStringLiteral("px/s"), QStringLiteral("2400")});
    parser.addOption(
        {QStringLiteral("shots"), QStringLiteral("screenshot folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("bare"), QStringLiteral("no trending nor continue data")});
    parser.process(app);

    TempUserDirs dirs;
    const bool shots = parser.isSet(QStringLiteral("shots"));
    const int titles = shots ? 60 : parser.value(QStringLiteral("titles")).toInt();
    if (titles > 60) {
        qputenv("CORVANE_DEVGATEWAY_EXTRA_MOVIES", QByteArray::number(titles - 60));
    }
    FakeGateway gateway;
    gateway.useAsGateway();
    if (parser.isSet(QStringLiteral("bare"))) {
        devgw::Json none = devgw::Json::object();
        none["items"] = devgw::Json::array();
        gateway.setOverride(QStringLiteral("player_tmdb_trending"), Override::success(none));
        gateway.setOverride(QStringLiteral("player_continuar_assistindo"), Override::success(none));
    } else {
        // The first profile starts with titles in progress: the row shows over the grid.
        auto& store = gateway.gateway().state<devgw::AuthStore>();
        devgw::seedDemoStartingState(gateway.gateway().state<devgw::DemoCatalog>(),
                                     store.demoAccountId(), gateway.demoProfileId(0));
    }
    // The session is kept under a key in memory: no keyring is asked on a bench machine.
    SessaoService::instance().useStorage(SessionStorageService(std::make_shared<TestProtection>()));
    try {
        if (shots) {
            return takeShots(parser.value(QStringLiteral("shots")));
        }
        return benchmark(titles, parser.value(QStringLiteral("speed")).toDouble());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
