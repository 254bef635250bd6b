/*
 * Ties one player screen to the window shell, the tray, notifications and keep-awake. followWindow
 * gathers its connections in m_windowSubscriptions and turns them into this object's two signals;
 * releaseWindow cuts them first at dispose, and release ends the quit hook and the keep-awake hold
 * last.
 */
#include "view/player/player_desktop_wiring.h"

#include <QQuickWindow>
#include <utility>

#include "platform/window_shell.h"

namespace corvane {

PlayerDesktopWiring::PlayerDesktopWiring(KeepAwakeState* keepAwake, WindowShell* windowShell,
                                         PlayerTray* tray, NotificationSetupState* notifications,
                                         QObject* parent)
    : QObject(parent),
      m_shell(windowShell),
      m_notifications(notifications ? *notifications : NotificationSetupState::instance()),
      m_tray(tray ? *tray : PlayerTray::instance()),
      m_keepAwake(keepAwake ? *keepAwake : KeepAwakeState::instance()) {}

PlayerDesktopWiring::~PlayerDesktopWiring() = default;

void PlayerDesktopWiring::followWindow() {
    WindowShell* shell = m_shell.shell();
    if (!shell) {
        return;
    }
    auto follow = [this, shell] {
        const bool now = shell->isMaximized();
        // A window state change that leaves maximised as it was emits nothing.
        if (now == m_windowMaximized) {
            return;
        }
        m_windowMaximized = now;
        Q_EMIT windowMaximizedChanged(now);
    };
    // Read without a signal: a window already maximised is reported only once it is restored, as
    // false.
    m_windowMaximized = shell->isMaximized();
    m_windowSubscriptions << connect(shell, &WindowShell::windowStateChanged, this, follow);
    auto bindActive = [this, shell] {
        if (QQuickWindow* window = shell->window()) {
            m_windowSubscriptions << connect(window, &QWindow::activeChanged, this, [this, window] {
                if (window->isActive()) {
                    Q_EMIT windowActivated();
                }
            });
        }
    };
    // Binds the window there is now, if there is one; windowChanged runs the same step for a
    // window that comes later.
    bindActive();
    m_windowSubscriptions << connect(shell, &WindowShell::windowChanged, this, bindActive);
}

void PlayerDesktopWiring::initialize(PlayerTray::QuitHook quitHook) {
    m_notifications.initialize();
    m_tray.initialize();
    if (PlayerTray* tray = m_tray.tray()) {
        m_trayQuitHook = tray->addQuitHook(this, std::move(quitHook));
    }
}

void PlayerDesktopWiring::releaseWindow() {
    m_shell.clearTransientWindowState();
    for (const auto& c : std::as_const(m_windowSubscriptions)) {
        disconnect(c);
    }
    m_windowSubscriptions.clear();
}

void PlayerDesktopWiring::release() {
    // 0 stands for no hook, so a second call, or one without initialize, skips the removal.
    if (m_trayQuitHook != 0) {
        if (PlayerTray* tray = m_tray.tray()) {
            tray->removeQuitHook(m_trayQuitHook);
        }
        m_trayQuitHook = 0;
    }
    m_keepAwake.releaseAll();
}

}  // namespace corvane
