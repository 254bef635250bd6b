/*
 * Brings the process up in a fixed order and returns its exit code: settings, media engine check,
 * QML load, window shaping, then the event loop. runPlayerApp gives the root window to WindowShell
 * and PlayerTray, shows it, and arms a sequence that waits for a swapped frame before it shows,
 * maximises and focuses the window again, step by step on one timer. A process-wide atomic flag
 * lets that sequence be armed once. Failures before the loop end the start with their own codes: 2
 * for settings, 3 for the media engine, 1 for a missing window.
 */
#include "player_app.h"

#include <QApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <cstdio>

#include "platform/allocator_limits.h"
#include "platform/qml_network_limits.h"
#include "platform/window_shell.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/player_system_tray_service.h"
#include "utils/app_settings.h"
#include "utils/log.h"
#include "utils/start_timing.h"

namespace corvane {

namespace {

// Set when the sequence is armed and not cleared when it ends, so it tells that a sequence was
// scheduled, not that one is running.
std::atomic_bool g_firstFrameScheduled{false};

// Lives as a child of the window, so its timer dies with it.
class FirstFrameSequence : public QObject {
public:
    FirstFrameSequence(QQuickWindow* window, const FirstFrameTiming& timing,
                       FirstFrameActions actions)
        : QObject(window), m_timing(timing), m_actions(std::move(actions)) {
        // Empty actions are filled here, so step() can call all three without testing them;
        // calling an empty std::function would throw.
        auto* shell = WindowShell::instance();
        if (!m_actions.show)
            m_actions.show = [shell] { shell->show(); };
        if (!m_actions.maximize)
            m_actions.maximize = [shell] { shell->maximize(); };
        if (!m_actions.focus)
            m_actions.focus = [shell] { shell->focus(); };
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &FirstFrameSequence::step);
        // Passing this as context runs the lambda in this object's thread, which the timer needs
        // because frameSwapped can be emitted from the render thread. The disconnect keeps later
        // frames from restarting the delay.
        m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            disconnect(m_frameConnection);
            next(m_timing.showDelay);
        });
    }

private:
    void next(std::chrono::milliseconds delay) { m_timer.start(delay); }

    void step() {
        // One timer drives the three steps, and the counter moves on before the action runs. With
        // the default 500 ms delays, show comes about 500 ms after the first frame, maximise at
        // 1000 and focus at 1500.
        switch (m_step++) {
            case 0:
                m_actions.show();
                next(m_timing.maximizeDelay);
                break;
            case 1:
                m_actions.maximize();
                next(m_timing.focusDelay);
                break;
            default:
                m_actions.focus();
                // Deferred because this runs inside the timeout signal of m_timer, a member that
                // an immediate delete would destroy while it is still emitting.
                deleteLater();
                break;
        }
    }

    FirstFrameTiming m_timing;
    FirstFrameActions m_actions;
    QTimer m_timer;
    QMetaObject::Connection m_frameConnection;
    int m_step = 0;
};

}  // namespace

bool PlayerApp::maximizeAfterFirstFrame(QQuickWindow* window, const FirstFrameTiming& timing,
                                        FirstFrameActions actions) {
    // The null test comes first so that a call without a window does not use up the single chance.
    // exchange sets the flag and reads its old value in one step, so of two competing calls one
    // wins.
    if (!window || g_firstFrameScheduled.exchange(true)) {
        return false;
    }
    // Owned by the window as its parent; it deletes itself earlier if the focus step is reached.
    new FirstFrameSequence(window, timing, std::move(actions));
    return true;
}

bool PlayerApp::firstFrameSequenceScheduled() {
    return g_firstFrameScheduled.load();
}

int runPlayerApp(int& argc, char** argv, const StartOptions& options) {
    // Before Qt's and libmpv's threads take arenas of their own.
    limitAllocatorRetention();
    // The video item renders through OpenGL; this must precede every window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // QApplication keeps a reference to argc, which is why it arrives by reference and must
    // outlive app.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(AppSettings::kAppVersion));
    // The app speaks one locale (English, United States) whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // libmpv refuses to start under any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    timing::mark("application");

    if (auto error = AppSettings::loadFromEnvironment()) {
        std::fprintf(stderr, "Corvane: %s\n", qPrintable(*error));
        return 2;
    }
    // An empty probe skips the check and counts as success.
    if (auto error = options.probeMediaEngine ? options.probeMediaEngine() : std::nullopt) {
        std::fprintf(stderr, "Corvane: nao foi possivel iniciar o motor de video: %s\n",
                     qPrintable(*error));
        return 3;
    }

    timing::mark("media-engine-checked");

    // Qt Quick Controls takes its style when its QML is first loaded, so this must precede
    // engine.load.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Outlives the engine, which does not own it.
    BoundedNetworkAccessManagerFactory networkFactory;
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&networkFactory);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageProviders(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/PlayerApp.qml")));
    // Null both when the load produced no root and when the first root is not a QQuickWindow.
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "Corvane: a janela principal nao pode ser criada\n");
        return 1;
    }

    timing::mark("qml-loaded");
    timing::watchFrames(window);

    auto* shell = WindowShell::instance();
    shell->setWindow(window);
    shell->configureAtStart();
    // Every way of closing the window waits, bounded, for the screens' last saves.
    PlayerTray& tray = PlayerTray::instance();
    tray.setWindow(window);
    tray.quitOnClose(window);
    shell->show();
    shell->focus();
    PlayerApp::maximizeAfterFirstFrame(window, options.firstFrameTiming);
    qCDebug(lcApp) << "window configured; running the app";
    if (options.started) {
        options.started(window);
    }
    return app.exec();
}

}  // namespace corvane
