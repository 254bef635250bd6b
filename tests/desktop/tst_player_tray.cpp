// The player's tray: the menu as data and as built, the process's single icon, no icon
// without a notification area, and "Fechar" waiting (bounded) for the quit hooks.

#include <QTest>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <stdexcept>

#include <QCoroTimer>

#include "log_capture.h"
#include "service/desktop/player_system_tray_service.h"
#include "test_env.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Checks the tray menu, when an icon is made, and how a request to close runs the registered quit
// hooks before quitting. Tests can pass PlayerTray a time limit and a function that says whether a
// notification area exists, and replace the quit handler with this recorder, so the test process
// itself does not end. The hooks are coroutines: requestQuit starts them, the event loop carries
// them on, and the handler runs when they have ended or the limit is reached. sinceRequest must be
// started before the request, or quitAfterMs has no meaning.
struct QuitRecorder {
    int quits = 0;
    QElapsedTimer sinceRequest;
    qint64 quitAfterMs = -1;
    // Captures this recorder's address, so the recorder has to outlive the tray that holds the
    // handler; tests declare it first.
    std::function<void()> handler() {
        return [this] {
            ++quits;
            quitAfterMs = sinceRequest.elapsed();
        };
    }
};

QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        // Separators are shown as a dash, so their position in the menu can be compared along with
        // the texts.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

}  // namespace

class TestPlayerTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuEntries_data();
    void menuEntries();
    void builtMenuFollowsEntries();
    void iconIsCompiledIn();
    void noTrayAreaShowsNoIconAndSaysSoOnce();
    void withTrayAreaOneIconForTheProcess();
    void playerScreensShareTheProcessTray();
    void openShowsTheWindowOtherItemsDoNothing();
    void closeWaitsForHooksThenQuits_data();
    void closeWaitsForHooksThenQuits();
    void closeIsBoundedWhenAHookNeverEnds();
    void closeTwiceQuitsOnce();
    void hookOfDestroyedContextDoesNotRun();
    void closeFromTheMenuItem();
};

void TestPlayerTray::menuEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("open") << 0 << int(TrayMenuAction::Open) << "Abrir";
    QTest::newRow("play/pause") << 1 << int(TrayMenuAction::PlayPause) << "Play/Pause";
    QTest::newRow("previous") << 2 << int(TrayMenuAction::PreviousChannel) << "Canal anterior";
    QTest::newRow("next") << 3 << int(TrayMenuAction::NextChannel) << "Proximo canal";
    QTest::newRow("separator") << 4 << int(TrayMenuAction::Separator) << "";
    QTest::newRow("close") << 5 << int(TrayMenuAction::Close) << "Fechar";
}

void TestPlayerTray::menuEntries() {
    QFETCH(int, index);
    QFETCH(int, action);
    QFETCH(QString, text);
    const auto entries = playerTrayMenuEntries();
    // The size is checked before at, which requires a valid index.
    QCOMPARE(entries.size(), 6);
    QCOMPARE(int(entries.at(index).action), action);
    QCOMPARE(entries.at(index).text, text);
}

void TestPlayerTray::builtMenuFollowsEntries() {
    // The menu is built even when no notification area exists; only the icon depends on it.
    PlayerTray tray({}, [] { return false; });
    tray.initialize();
    QVERIFY(tray.menu());
    QCOMPARE(menuTexts(*tray.menu()), (QStringList{"Abrir", "Play/Pause", "Canal anterior",
                                                   "Proximo canal", "-", "Fechar"}));
    for (QAction* action : tray.menu()->actions()) {
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(tray.action(TrayMenuAction::Close)->text(), QStringLiteral("Fechar"));
}

void TestPlayerTray::iconIsCompiledIn() {
    // Read from the resources, whatever the working folder is.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QImage small(QStringLiteral(":/qt/qml/Corvane/assets/tray/tray_icon_32.png"));
    const QImage large(QStringLiteral(":/qt/qml/Corvane/assets/tray/tray_icon_64.png"));
    // The working folder is restored before any comparison, because a failing QCOMPARE returns at
    // once and would leave later tests in the temporary folder.
    QDir::setCurrent(before);
    QCOMPARE(small.size(), QSize(32, 32));
    QCOMPARE(large.size(), QSize(64, 64));
    QVERIFY(large.hasAlphaChannel());
}

void TestPlayerTray::noTrayAreaShowsNoIconAndSaysSoOnce() {
    // The offscreen platform has no notification area, so this is the real test, not a probe.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    test::LogCapture log;
    // Default arguments leave the question of a notification area to the tray itself.
    PlayerTray tray;
    PlayerSystemTrayService first(tray);
    PlayerSystemTrayService second(tray);
    first.initialize();
    second.initialize();
    first.initialize();
    QVERIFY(!first.isInitialized());
    QVERIFY(!second.isInitialized());
    QVERIFY(!tray.isInitialized());
    QVERIFY(!tray.trayIcon());
    // Three calls through two services give one log line, since both services share one tray.
    QCOMPARE(log.lines().filter(QStringLiteral("no system tray")).size(), 1);
}

void TestPlayerTray::withTrayAreaOneIconForTheProcess() {
    // Answering true makes the tray build its icon even on a platform that has no notification
    // area, so sharing can be tested.
    PlayerTray tray({}, [] { return true; });
    PlayerSystemTrayService first(tray);
    PlayerSystemTrayService second(tray);
    first.initialize();
    QSystemTrayIcon* icon = tray.trayIcon();
    QVERIFY(icon);
    second.initialize();
    QVERIFY(first.isInitialized());
    QVERIFY(second.isInitialized());
    // The same pointer after the second initialize shows the icon was neither doubled nor
    // replaced.
    QCOMPARE(tray.trayIcon(), icon);
    QCOMPARE(icon->toolTip(), QStringLiteral("Corvane"));
    QVERIFY(!icon->icon().isNull());
    QCOMPARE(icon->contextMenu(), tray.menu());
}

void TestPlayerTray::playerScreensShareTheProcessTray() {
    // The shared tray is freed as the application object goes, after this test.
    PlayerSystemTrayService first;
    PlayerSystemTrayService second;
    QVERIFY(first.tray());
    QCOMPARE(first.tray(), second.tray());
    QCOMPARE(first.tray(), &PlayerTray::instance());
    first.initialize();
    second.initialize();
    QVERIFY(!first.isInitialized());
    QVERIFY(!PlayerTray::instance().trayIcon());
    QVERIFY(PlayerTray::instance().menu());
}

void TestPlayerTray::openShowsTheWindowOtherItemsDoNothing() {
    QuitRecorder quit;
    PlayerTray tray({}, [] { return false; });
    tray.setQuitHandler(quit.handler());
    tray.initialize();
    QWindow window;
    tray.setWindow(&window);
    QVERIFY(!window.isVisible());
    for (auto idle : {TrayMenuAction::PlayPause, TrayMenuAction::PreviousChannel,
                      TrayMenuAction::NextChannel}) {
        tray.action(idle)->trigger();
    }
    // Lets any queued reaction run before checking that nothing happened.
    QCoreApplication::processEvents();
    QVERIFY(!window.isVisible());
    QCOMPARE(quit.quits, 0);
    QVERIFY(!tray.isQuitting());
    tray.action(TrayMenuAction::Open)->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(quit.quits, 0);
}

void TestPlayerTray::closeWaitsForHooksThenQuits_data() {
    QTest::addColumn<QList<int>>("hookDelaysMs");  // -1: throws
    QTest::newRow("no hook") << QList<int>{};
    QTest::newRow("one hook finishing at once") << QList<int>{0};
    QTest::newRow("one slow hook") << QList<int>{150};
    QTest::newRow("fast and slow hooks") << QList<int>{0, 40, 200};
    QTest::newRow("a failing hook") << QList<int>{-1, 100};
}

void TestPlayerTray::closeWaitsForHooksThenQuits() {
    QFETCH(QList<int>, hookDelaysMs);
    QuitRecorder quit;
    // The 3 s limit lies well above the slowest hook, 200 ms, and above the 2000 ms checked below,
    // so a quit that waited for the limit is told apart from one that waited for the hooks.
    PlayerTray tray(PlayerTrayTiming{3s}, [] { return false; });
    QObject owner;
    int finished = 0;
    int finishedAtQuit = -1;
    tray.setQuitHandler([&] {
        // Copied at the moment of quitting: a hook that finished only afterwards would not be in
        // this number.
        finishedAtQuit = finished;
        quit.handler()();
    });
    QSignalSpy quitting(&tray, &PlayerTray::quitting);
    int longest = 0;
    for (int delay : hookDelaysMs) {
        longest = std::max(longest, delay);
        // A coroutine lambda's captures live in the closure, not in the coroutine frame. As
        // finished is used after the wait, the tray has to keep the stored hook alive until its
        // last step.
        tray.addQuitHook(&owner, [delay, &finished]() -> QCoro::Task<void> {
            if (delay < 0) {
                // The exception ends up in the returned task, and must neither stop the other
                // hooks nor block the quit.
                throw std::runtime_error("save failed");
            }
            if (delay > 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
            }
            ++finished;
        });
    }
    quit.sinceRequest.start();
    tray.requestQuit();
    QVERIFY(test::waitUntil([&] { return quit.quits == 1; }));
    // Failing hooks never reach the count: for delays of -1 and 100 this is 2 - 1 = 1.
    const int succeeding = int(hookDelaysMs.size() - hookDelaysMs.count(-1));
    QCOMPARE(finishedAtQuit, succeeding);
    // Qt's coarse timers may fire up to 5% early.
    QVERIFY(quit.quitAfterMs >= longest * 9 / 10);
    QVERIFY2(quit.quitAfterMs < 2000, "quit waited for the limit although every hook had ended");
    QCOMPARE(quitting.size(), 1);
    // The signal's argument is false when the hooks ended in time, and true when the limit cut
    // them off.
    QCOMPARE(quitting.first().first().toBool(), false);
}

void TestPlayerTray::closeIsBoundedWhenAHookNeverEnds() {
    test::LogCapture log;
    QuitRecorder quit;
    PlayerTray tray(PlayerTrayTiming{300ms}, [] { return false; });
    tray.setQuitHandler(quit.handler());
    QSignalSpy quitting(&tray, &PlayerTray::quitting);
    bool started = false;
    tray.addQuitHook(nullptr, [&started]() -> QCoro::Task<void> {
        started = true;
        co_await QCoro::sleepFor(std::chrono::hours(1));
    });
    quit.sinceRequest.start();
    tray.requestQuit();
    // The hook runs up to its first wait inside requestQuit itself, so this holds without
    // processing events, while the quit has not come yet.
    QVERIFY(started);
    QCOMPARE(quit.quits, 0);
    QVERIFY(test::waitUntil([&] { return quit.quits == 1; }));
    QVERIFY(quit.quitAfterMs >= 270);  // coarse timers may fire up to 5% early
    QCOMPARE(quitting.size(), 1);
    QCOMPARE(quitting.first().first().toBool(), true);
    QCOMPARE(log.lines().filter(QStringLiteral("quit hook(s) finished")).size(), 1);
}

void TestPlayerTray::closeTwiceQuitsOnce() {
    QuitRecorder quit;
    PlayerTray tray(PlayerTrayTiming{2s}, [] { return false; });
    tray.setQuitHandler(quit.handler());
    int runs = 0;
    tray.addQuitHook(nullptr, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_await QCoro::sleepFor(50ms);
    });
    quit.sinceRequest.start();
    tray.requestQuit();
    // The second request arrives while the hook is still waiting and must not start it again.
    tray.requestQuit();
    QVERIFY(test::waitUntil([&] { return quit.quits == 1; }));
    // A request after the quit starts no hook: a run would have counted at once.
    tray.requestQuit();
    QCoreApplication::processEvents();
    QCOMPARE(quit.quits, 1);
    QCOMPARE(runs, 1);
}

void TestPlayerTray::hookOfDestroyedContextDoesNotRun() {
    QuitRecorder quit;
    PlayerTray tray(PlayerTrayTiming{2s}, [] { return false; });
    tray.setQuitHandler(quit.handler());
    int runs = 0;
    auto screen = std::make_unique<QObject>();
    tray.addQuitHook(screen.get(), [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    const int removed = tray.addQuitHook(nullptr, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    tray.removeQuitHook(removed);
    // Destroying the context withdraws its hook, and the other was taken out by its number. With
    // none left, requestQuit calls the handler before it returns, so no wait is needed.
    screen.reset();
    quit.sinceRequest.start();
    tray.requestQuit();
    QCOMPARE(quit.quits, 1);
    QCOMPARE(runs, 0);
}

void TestPlayerTray::closeFromTheMenuItem() {
    QuitRecorder quit;
    PlayerTray tray(PlayerTrayTiming{2s}, [] { return false; });
    tray.setQuitHandler(quit.handler());
    tray.initialize();
    bool saved = false;
    tray.addQuitHook(nullptr, [&saved]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(30ms);
        saved = true;
    });
    quit.sinceRequest.start();
    // The menu item has to behave like requestQuit: isQuitting turns true at once, but the handler
    // waits for the 30 ms hook.
    tray.action(TrayMenuAction::Close)->trigger();
    QVERIFY(tray.isQuitting());
    QCOMPARE(quit.quits, 0);
    QVERIFY(test::waitUntil([&] { return quit.quits == 1; }));
    QVERIFY(saved);
}

// The tray uses a widget menu and a system tray icon, which need a QApplication rather than a core
// application.
QTEST_MAIN(TestPlayerTray)
#include "tst_player_tray.moc"
