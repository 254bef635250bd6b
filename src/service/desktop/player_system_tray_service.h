#pragma once
// The tray icon of the player: one icon for the whole process (PlayerTray), made the first
// time a player screen's PlayerSystemTrayService initialises it, with the small menu
// "Abrir", "Play/Pause", "Canal anterior", "Proximo canal", "Fechar".
// "Fechar" first runs the registered quit hooks (the owners' last saves), waits for them
// at most quitHookLimit, then ends the application. Closing the main window goes the same
// way, so no exit loses a last save.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>

#include <QCoroTask>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace corvane {

enum class TrayMenuAction { Open, PlayPause, PreviousChannel, NextChannel, Separator, Close };

struct TrayMenuEntry {
    TrayMenuAction action;
    QString text;  // empty for the separator
    bool operator==(const TrayMenuEntry&) const = default;
};

// The menu, top to bottom.
QList<TrayMenuEntry> playerTrayMenuEntries();

struct PlayerTrayTiming {
    // How long "Fechar" waits for the quit hooks before it ends the application anyway.
    std::chrono::milliseconds quitHookLimit{4000};
};

class PlayerTray : public QObject {
    Q_OBJECT

public:
    using QuitHook = std::function<QCoro::Task<void>()>;
    using AvailabilityProbe = std::function<bool()>;

    // The process's tray, freed before the application object tears its widgets down.
    static PlayerTray& instance();

    // probe: whether the desktop has a notification area (QSystemTrayIcon's own test by
    // default). The icon is the compiled-in ":/qt/qml/Corvane/assets/tray/" image.
    explicit PlayerTray(PlayerTrayTiming timing = {}, AvailabilityProbe probe = {},
                        QObject* parent = nullptr);
    ~PlayerTray() override;

    // Builds the menu and shows the icon; true once the icon is shown. Without a
    // notification area (or without a QApplication) it does nothing, says so once, and
    // tries again on the next call.
    bool initialize();
    bool isInitialized() const { return m_initialized; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QMenu* menu() const { return m_menu.get(); }
    QAction* action(TrayMenuAction action) const;

    // The window "Abrir" and a click show; by default the first top-level window.
    void setWindow(QWindow* window) { m_window = window; }
    QWindow* window() const;

    // A hook runs when "Fechar" is chosen; it is dropped when its context is destroyed.
    int addQuitHook(QObject* context, QuitHook hook);
    void removeQuitHook(int id);
    // What ends the application once the hooks are done; QCoreApplication::quit by default.
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }
    bool isQuitting() const { return m_quitting; }

    // What "Abrir" and a click on the icon do.
    void showWindow();
    // What "Fechar" does; a second request while the first runs is ignored.
    void requestQuit();
    // Every close of this window (Alt+F4, the taskbar, its own button) is held and turned
    // into requestQuit; once the hooks are done (or out of time) the close goes through.
    void quitOnClose(QWindow* window);

Q_SIGNALS:
    void quitRequested();
    // The application is about to end; timedOut when some hook had not finished in time.
    void quitting(bool timedOut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend QCoro::Task<void> runQuitHook(PlayerTray::QuitHook hook, QPointer<PlayerTray> tray);
    bool ensureMenu();
    void hookFinished();
    void finishQuit(bool timedOut);

    PlayerTrayTiming m_timing;
    AvailabilityProbe m_probe;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QHash<TrayMenuAction, QAction*> m_actions;
    bool m_initialized = false;
    bool m_warnedNoApplication = false;
    bool m_warnedUnavailable = false;
    bool m_warnedNoIcon = false;
    QPointer<QWindow> m_window;
    QList<QPointer<QWindow>> m_closeWatched;
    QHash<int, QuitHook> m_hooks;
    int m_nextHook = 1;
    std::function<void()> m_quitHandler;
    bool m_quitting = false;
    bool m_quitDone = false;
    int m_pendingHooks = 0;
    QTimer m_quitLimit;
};

// The player screen's handle on the tray.
class PlayerSystemTrayService {
public:
    PlayerSystemTrayService();
    explicit PlayerSystemTrayService(PlayerTray& tray);

    // Started by every player screen's init; the icon is made once per process.
    void initialize();
    bool isInitialized() const { return m_initialized; }
    PlayerTray* tray() const { return m_tray.data(); }

private:
    QPointer<PlayerTray> m_tray;
    bool m_initialized = false;
};

}  // namespace corvane
