#pragma once
// The window operations of the player screen, over the app's window shell: maximise and
// full screen, and putting the window back into a plain state around a player screen.
// Holds no state of its own; the window manager's answers arrive later as window events.

#include <QPointer>

#include "platform/window_shell.h"

namespace corvane {

class WindowsPlayerShellService {
public:
    // The app's shell when none is given.
    explicit WindowsPlayerShellService(WindowShell* shell = nullptr);

    // Restores a maximised window and gives false, otherwise maximises it and gives true.
    bool toggleMaximize();
    // The window's full screen becomes the opposite of the given flag (the player's own
    // record, not the window's state).
    void toggleFullscreen(bool fullscreen);
    // Leaves full screen only when the window is in full screen.
    void exitFullscreen();
    // Before a player screen prepares its media: closable, not full screen, not always on
    // top, shown in the taskbar, resizable.
    void resetPlaybackWindow();
    // At a player screen's dispose: the same without touching full screen, which the next
    // episode's screen may just have entered.
    void clearTransientWindowState();

    WindowShell* shell() const { return m_shell.data(); }

private:
    void makeResizable();

    QPointer<WindowShell> m_shell;
};

}  // namespace corvane
