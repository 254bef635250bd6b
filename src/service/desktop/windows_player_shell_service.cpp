#include "service/desktop/windows_player_shell_service.h"

#include <QQuickWindow>
#include <QWindow>

#include "platform/window_shell.h"

namespace corvane {

WindowsPlayerShellService::WindowsPlayerShellService(WindowShell* shell)
    : m_shell(shell ? shell : WindowShell::instance()) {}

bool WindowsPlayerShellService::toggleMaximize() {
    return m_shell ? m_shell->toggleMaximize() : false;
}

void WindowsPlayerShellService::toggleFullscreen(bool fullscreen) {
    if (m_shell) {
        m_shell->toggleFullscreen(fullscreen);
    }
}

void WindowsPlayerShellService::exitFullscreen() {
    if (m_shell) {
        m_shell->exitFullScreen();
    }
}

void WindowsPlayerShellService::resetPlaybackWindow() {
    if (!m_shell) {
        return;
    }
    // Closing is never held back by this shell, so "closable" needs no call here.
    m_shell->exitFullScreen();
    m_shell->setAlwaysOnTop(false);
    m_shell->setSkipTaskbar(false);
    makeResizable();
}

void WindowsPlayerShellService::clearTransientWindowState() {
    if (!m_shell) {
        return;
    }
    m_shell->setAlwaysOnTop(false);
    m_shell->setSkipTaskbar(false);
    makeResizable();
}

void WindowsPlayerShellService::makeResizable() {
    QQuickWindow* window = m_shell ? m_shell->window() : nullptr;
    if (!window) {
        return;
    }
    // A window whose maximum is pinned cannot be resized; lift the pin, keep the minimum.
    // Qt's own bound for a window that may grow without limit.
    const QSize unbounded((1 << 24) - 1, (1 << 24) - 1);
    if (window->maximumSize() != unbounded) {
        window->setMaximumSize(unbounded);
    }
}

}  // namespace corvane
