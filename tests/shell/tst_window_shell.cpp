// The window shell on the offscreen platform: the start-up shape and the state operations.

#include <QQuickWindow>
#include <QTest>

#include "platform/window_shell.h"

using corvane::WindowShell;

// Drives the window shell singleton against a real QQuickWindow and checks the outcome on both the
// shell and the window. Each test works on a fresh window handed to the shell beforehand, so no
// state carries over through the window. Requests to change state may take effect only after
// events are processed, which is why many checks wait for one state before asking for the next.
class TestWindowShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startShape_data();
    void startShape();
    void toggleMaximize();
    void fullScreen();
    void maximisedComesBack_data();
    void maximisedComesBack();
    void flags();
    void stateNotifications();

private:
    std::unique_ptr<QQuickWindow> m_window;
};

void TestWindowShell::init() {
    m_window = std::make_unique<QQuickWindow>();
    WindowShell::instance()->setWindow(m_window.get());
}

void TestWindowShell::cleanup() {
    // Detached first: the singleton outlives the test and would otherwise be left with a pointer
    // to a destroyed window.
    WindowShell::instance()->setWindow(nullptr);
    m_window.reset();
}

// The state the window is in before configuration; each row has to end in the same normal shape.
void TestWindowShell::startShape_data() {
    QTest::addColumn<Qt::WindowState>("leftBy");
    QTest::newRow("normal") << Qt::WindowNoState;
    QTest::newRow("left maximised") << Qt::WindowMaximized;
    QTest::newRow("left in full screen") << Qt::WindowFullScreen;
    QTest::newRow("left minimised") << Qt::WindowMinimized;
}

void TestWindowShell::startShape() {
    QFETCH(Qt::WindowState, leftBy);
    // Differs from the expected 1280 by 720, so the size check below passes only if the
    // configuration set it.
    m_window->resize(640, 480);
    m_window->setWindowState(leftBy);
    WindowShell::instance()->configureAtStart();

    QCOMPARE(m_window->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QCOMPARE(m_window->size(), QSize(1280, 720));
    QCOMPARE(m_window->minimumSize(), QSize(800, 450));
    QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
    QVERIFY(!WindowShell::instance()->skipTaskbar());
    QCOMPARE(m_window->color(), QColor(Qt::transparent));
    QCOMPARE(m_window->color().alpha(), 0);
    QCOMPARE(m_window->title(), QStringLiteral("Corvane"));
    // Centred on the (only) offscreen display.
    const QRect available = m_window->screen()->availableGeometry();
    // The offset is negative on a screen smaller than the window: an available width of 800 would
    // give (800 - 1280) / 2 = -240.
    QCOMPARE(m_window->position(), QPoint(available.x() + (available.width() - 1280) / 2,
                                          available.y() + (available.height() - 720) / 2));
}

void TestWindowShell::toggleMaximize() {
    auto* shell = WindowShell::instance();
    m_window->resize(1280, 720);
    shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The return value is the state being entered, true for maximised and false for restored, and
    // is there before the window itself has to report it.
    QCOMPARE(shell->toggleMaximize(), true);
    QTRY_VERIFY(shell->isMaximized());
    QCOMPARE(shell->toggleMaximize(), false);
    QTRY_VERIFY(!shell->isMaximized());
    shell->minimize();
    QTRY_VERIFY(shell->isMinimized());
    shell->restore();
    QTRY_VERIFY(!shell->isMinimized());
}

void TestWindowShell::fullScreen() {
    auto* shell = WindowShell::instance();
    shell->show();
    // Leaving full screen when not in it changes nothing.
    shell->exitFullScreen();
    QVERIFY(!shell->isFullScreen());
    // The argument is the caller's belief about the present state, so false asks to enter full
    // screen.
    shell->toggleFullscreen(false);
    QTRY_VERIFY(shell->isFullScreen());
    shell->exitFullScreen();
    QTRY_VERIFY(!shell->isFullScreen());
    // The caller's own record rules: "true" leaves full screen even when not in it.
    shell->toggleFullscreen(true);
    QVERIFY(!shell->isFullScreen());
    shell->enterFullScreen();
    QTRY_VERIFY(shell->isFullScreen());
    shell->toggleFullscreen(true);
    QTRY_VERIFY(!shell->isFullScreen());
}

void TestWindowShell::maximisedComesBack_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("leaving full screen") << QStringLiteral("fullscreen");
    QTest::newRow("restored after minimising") << QStringLiteral("minimised");
    QTest::newRow("shown again") << QStringLiteral("shown");
}

// A maximised window that goes to full screen, to the taskbar or is shown again comes back
// maximised, not at its normal size.
void TestWindowShell::maximisedComesBack() {
    QFETCH(QString, road);
    auto* shell = WindowShell::instance();
    m_window->resize(1280, 720);
    shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    shell->maximize();
    QTRY_VERIFY(shell->isMaximized());
    const QSize maximised = m_window->size();
    // If both sizes were equal, the size comparisons further down could not tell a maximised
    // window from a normal one.
    QVERIFY(maximised != QSize(1280, 720));

    if (road == QLatin1String("fullscreen")) {
        shell->toggleFullscreen(false);
        // Waits for full screen to be reached, so that leaving it is a real change and not the
        // no-op of a window that never got there.
        QTRY_VERIFY(shell->isFullScreen());
        shell->exitFullScreen();
        QTRY_VERIFY(!shell->isFullScreen());
    } else if (road == QLatin1String("minimised")) {
        shell->minimize();
        QTRY_VERIFY(shell->isMinimized());
        // What the window manager does when the taskbar button brings the window back.
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
        QTRY_VERIFY(!shell->isMinimized());
    } else {
        // The window is already visible and maximised here, so a second show must leave its state
        // alone.
        shell->show();
    }
    QVERIFY(shell->isMaximized());
    // The state is checked directly but the size is given time, since the new geometry can arrive
    // after the state.
    QTRY_COMPARE(m_window->size(), maximised);
    // The maximise button's first press now restores.
    QCOMPARE(shell->toggleMaximize(), false);
    // The normal size from before maximising has to survive the detour through the other state.
    QTRY_COMPARE(m_window->size(), QSize(1280, 720));
}

void TestWindowShell::flags() {
    auto* shell = WindowShell::instance();
    QSignalSpy changes(shell, &WindowShell::flagsChanged);
    shell->setAlwaysOnTop(true);
    QVERIFY(shell->alwaysOnTop());
    QVERIFY(m_window->flags() & Qt::WindowStaysOnTopHint);
    // Setting the same value again must not notify: two calls, still one signal.
    shell->setAlwaysOnTop(true);
    QCOMPARE(changes.size(), 1);
    shell->setAlwaysOnTop(false);
    QVERIFY(!shell->alwaysOnTop());
    shell->setSkipTaskbar(true);
    QVERIFY(shell->skipTaskbar());
    shell->setSkipTaskbar(false);
    QVERIFY(!shell->skipTaskbar());
    // The mask keeps only the window type out of the flags. Once the taskbar setting has been
    // switched on and off, the type must be a plain window again.
    QCOMPARE(m_window->flags() & Qt::WindowType_Mask, Qt::Window);
    shell->setFrameless(true);
    QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
    // No backdrop material off Windows; the call says so instead of failing.
#ifndef Q_OS_WIN
    QVERIFY(!shell->applyBackdrop());
#endif
}

void TestWindowShell::stateNotifications() {
    auto* shell = WindowShell::instance();
    QSignalSpy changes(shell, &WindowShell::windowStateChanged);
    shell->show();
    shell->maximize();
    // Asks for at least one signal, not a number, since show and maximize may each cause a change.
    QTRY_VERIFY(!changes.isEmpty());
    QVERIFY(shell->isMaximized());
}

// Windows need a GUI application, which this macro creates before running the tests.
QTEST_MAIN(TestWindowShell)
#include "tst_window_shell.moc"
