#pragma once
// What a player screen holds of the desktop: its keep-awake hold, the tray (and the quit
// hook that saves before "Fechar" ends the application), notifications, and the window
// shell, whose maximise and activation it follows while the screen is up.

#include <QList>
#include <QMetaObject>
#include <QObject>

#include "service/desktop/player_notification_service.h"
#include "service/desktop/player_system_tray_service.h"
#include "service/desktop/windows_keep_awake_service.h"
#include "service/desktop/windows_player_shell_service.h"

namespace corvane {

class WindowShell;

class PlayerDesktopWiring : public QObject {
    Q_OBJECT

public:
    // Each left empty is the app's own.
    PlayerDesktopWiring(KeepAwakeState* keepAwake, WindowShell* windowShell, PlayerTray* tray,
                        NotificationSetupState* notifications, QObject* parent = nullptr);
    ~PlayerDesktopWiring() override;

    // Follows the window: windowMaximizedChanged and windowActivated from here on.
    void followWindow();
    // Notifications and the tray (each set up once per process), and the quit hook the
    // tray's "Fechar" runs while this screen is up.
    void initialize(PlayerTray::QuitHook quitHook);
    // At dispose, first: the window back to a plain state, and no more window events.
    void releaseWindow();
    // At dispose, last: the quit hook goes and this screen's keep-awake hold is given up.
    void release();

    WindowsPlayerShellService& shell() { return m_shell; }
    WindowsKeepAwakeService& keepAwake() { return m_keepAwake; }

Q_SIGNALS:
    void windowMaximizedChanged(bool maximized);
    // The window became the active one.
    void windowActivated();

private:
    WindowsPlayerShellService m_shell;
    PlayerNotificationService m_notifications;
    PlayerSystemTrayService m_tray;
    WindowsKeepAwakeService m_keepAwake;

    QList<QMetaObject::Connection> m_windowSubscriptions;
    bool m_windowMaximized = false;
    int m_trayQuitHook = 0;
};

}  // namespace corvane
