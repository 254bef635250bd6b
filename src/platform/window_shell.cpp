/*
 * Drives one top-level window for QML and C++ alike: its look at start, position, state and flags.
 * A single shell object holds the window that setWindow() supplies; until then the state queries
 * answer false. Maximised, full-screen and similar states are not stored here but read from the
 * window each time, so the signals only tell listeners to read again. configureAtStart() strings
 * the smaller steps together and needs the window to be set first.
 */
#include "window_shell.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

#include "backdrop.h"
#include "utils/log.h"
#include "window_centring.h"

namespace corvane {

namespace {
constexpr QSize kStartSize(1280, 720);
constexpr QSize kMinimumSize(800, 450);
}  // namespace

WindowShell::WindowShell(QObject* parent) : QObject(parent) {}

WindowShell* WindowShell::instance() {
    // Built at first use with the application object as parent, so it should first be asked for
    // once that object exists.
    static WindowShell* shell = [] {
        auto* created = new WindowShell(QCoreApplication::instance());
        // Keeps the QML engine's garbage collector from deleting an object that C++ still points
        // to.
        QJSEngine::setObjectOwnership(created, QJSEngine::CppOwnership);
        return created;
    }();
    return shell;
}

// Has the form of a QML singleton's factory, and returns the same object that C++ code gets.
WindowShell* WindowShell::create(QQmlEngine*, QJSEngine*) {
    return instance();
}

void WindowShell::setWindow(QQuickWindow* window) {
    if (m_window == window) {
        return;
    }
    // Without this, state changes of the old window would still be announced as if they were the
    // new one's.
    disconnect(m_stateConnection);
    m_window = window;
    if (m_window) {
        m_stateConnection =
            connect(m_window, &QWindow::windowStateChanged, this, &WindowShell::windowStateChanged);
    }
    // The new window may differ from the old in state and flags, so listeners are told to read
    // everything again.
    Q_EMIT windowChanged();
    Q_EMIT windowStateChanged();
    Q_EMIT flagsChanged();
}

bool WindowShell::isMaximized() const {
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

bool WindowShell::isMinimized() const {
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

bool WindowShell::isFullScreen() const {
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

bool WindowShell::alwaysOnTop() const {
    return m_window && (m_window->flags() & Qt::WindowStaysOnTopHint);
}

bool WindowShell::skipTaskbar() const {
    // Qt keeps tool windows out of the taskbar; that is the portable form of the flag.
    return m_window && (m_window->flags() & Qt::Tool) == Qt::Tool;
}

void WindowShell::configureAtStart() {
    if (!m_window) {
        return;
    }
    if (!applyBackdrop()) {
        qCDebug(lcApp) << "window backdrop not available; going on without it";
    }
    setFrameless(true);
    // Full screen, maximised and minimised are left before the resize, as the start size is meant
    // for the window's normal state.
    leaveFullScreen();
    if (isMaximized() || isMinimized()) {
        m_window->setWindowStates(Qt::WindowNoState);
    }
    m_window->resize(kStartSize);
    // Reads the window's size, so it comes after the resize.
    centre();
    m_window->setMinimumSize(kMinimumSize);
    // A transparent clear colour lets what lies behind the scene show where QML paints nothing.
    m_window->setColor(Qt::transparent);
    setSkipTaskbar(false);
    m_window->setTitle(QStringLiteral("Corvane"));
}

void WindowShell::centre() {
    if (!m_window) {
        return;
    }
    QList<DisplayArea> displays;
    int primaryIndex = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen* screen = screens.at(i);
        // An invalid rectangle is passed on as no visible area, and the centring then uses the
        // display's full size.
        const QRect available = screen->availableGeometry();
        displays.append({screen->geometry(),
                         available.isValid() ? std::optional<QRect>(available) : std::nullopt});
        if (screen == QGuiApplication::primaryScreen()) {
            primaryIndex = i;
        }
    }
    m_window->setPosition(
        centredWindowPosition(m_window->size(), displays, primaryIndex, QCursor::pos()));
}

// Hands the drag over to the window system. False means that there is no window or that the
// platform did not take up the move.
bool WindowShell::startMove() {
    return m_window && m_window->startSystemMove();
}

// Only visibility: QWindow::show() would also put a maximised window back to its normal size.
void WindowShell::show() {
    if (m_window) {
        m_window->setVisible(true);
    }
}

void WindowShell::focus() {
    if (m_window) {
        m_window->raise();
        m_window->requestActivate();
    }
}

// Minimising and full screen keep the maximised flag beside them, so that restoring from
// the taskbar or leaving full screen brings back a maximised window, not the normal size.
void WindowShell::minimize() {
    if (m_window) {
        m_window->setWindowStates(m_window->windowStates() | Qt::WindowMinimized);
        // Changing the states does not show a hidden window, so that is done separately.
        m_window->setVisible(true);
    }
}

void WindowShell::maximize() {
    if (m_window) {
        m_window->showMaximized();
    }
}

void WindowShell::restore() {
    if (m_window) {
        m_window->showNormal();
    }
}

// Returns the state that was asked for, not one read back, since the window system may apply the
// change later. Without a window it returns false.
bool WindowShell::toggleMaximize() {
    if (!m_window) {
        return false;
    }
    if (isMaximized()) {
        restore();
        return false;
    }
    maximize();
    return true;
}

void WindowShell::enterFullScreen() {
    if (m_window) {
        // The minimised flag is taken out, or the window would stay in the taskbar instead of
        // filling the screen.
        m_window->setWindowStates((m_window->windowStates() & ~Qt::WindowMinimized) |
                                  Qt::WindowFullScreen);
        m_window->setVisible(true);
    }
}

void WindowShell::exitFullScreen() {
    if (isFullScreen()) {
        leaveFullScreen();
    }
}

// The argument acts as the present state, not the wanted one: true leaves full screen and false
// enters it.
void WindowShell::toggleFullscreen(bool fullscreen) {
    if (fullscreen) {
        leaveFullScreen();
    } else {
        enterFullScreen();
    }
}

void WindowShell::leaveFullScreen() {
    if (!m_window) {
        return;
    }
    // Clears this one flag only: a window that is maximised and full screen stays maximised.
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
}

void WindowShell::setFrameless(bool frameless) {
    setFlag(Qt::FramelessWindowHint, frameless);
}

void WindowShell::close() {
    if (m_window) {
        m_window->close();
    }
}

bool WindowShell::applyBackdrop() {
    return applyDarkBackdrop(m_window);
}

void WindowShell::setAlwaysOnTop(bool on) {
    setFlag(Qt::WindowStaysOnTopHint, on);
}

void WindowShell::setSkipTaskbar(bool on) {
    if (!m_window || skipTaskbar() == on) {
        return;
    }
    // The window type is one value inside the type mask, not a flag of its own, so the old type is
    // cleared before the new one goes in. Hints such as frameless and always on top lie outside
    // the mask and are kept.
    Qt::WindowFlags flags = m_window->flags() & ~Qt::WindowType_Mask;
    flags |= on ? Qt::Tool : Qt::Window;
    m_window->setFlags(flags);
    Q_EMIT flagsChanged();
}

void WindowShell::setFlag(Qt::WindowType flag, bool on) {
    // A flag that already has the wanted value is left alone, so flagsChanged is sent only for a
    // real change.
    if (!m_window || m_window->flags().testFlag(flag) == on) {
        return;
    }
    m_window->setFlag(flag, on);
    Q_EMIT flagsChanged();
}

}  // namespace corvane
