/*
 * Shows the tray icon with its menu and leads the application through an orderly end. A menu
 * choice, or a window close caught by the event filter, reaches requestQuit, which starts the quit
 * hooks as coroutines and counts them in m_pendingHooks. The last hook to report, or the
 * m_quitLimit timer, reaches finishQuit, which runs once, emits quitting and calls the quit
 * handler. PlayerSystemTrayService is a thin handle that repeats its initialize until the tray has
 * an icon.
 */
#include "service/desktop/player_system_tray_service.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <exception>

#include "utils/log.h"

namespace corvane {

namespace {

const char* const kIconSmall = ":/qt/qml/Corvane/assets/tray/tray_icon_32.png";
const char* const kIconLarge = ":/qt/qml/Corvane/assets/tray/tray_icon_64.png";

// Set by instance() and cleared by destroySharedTray, so a later instance() call would build a new
// tray rather than return a dangling one.
PlayerTray* g_sharedTray = nullptr;

// Runs first in the application object's destructor, while widgets can still be freed.
void destroySharedTray() {
    delete g_sharedTray;
    g_sharedTray = nullptr;
}

}  // namespace

QList<TrayMenuEntry> playerTrayMenuEntries() {
    return {
        {TrayMenuAction::Open, QStringLiteral("Abrir")},
        {TrayMenuAction::PlayPause, QStringLiteral("Play/Pause")},
        {TrayMenuAction::PreviousChannel, QStringLiteral("Canal anterior")},
        {TrayMenuAction::NextChannel, QStringLiteral("Proximo canal")},
        {TrayMenuAction::Separator, QString()},
        {TrayMenuAction::Close, QStringLiteral("Fechar")},
    };
}

// Takes the hook by value so that the callable and its captures live in the coroutine frame while
// it is suspended. A hook that throws still counts as finished; otherwise the quit would wait for
// the whole limit.
QCoro::Task<void> runQuitHook(PlayerTray::QuitHook hook, QPointer<PlayerTray> tray) {
    try {
        co_await hook();
    } catch (const std::exception& error) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] quit hook failed:" << error.what();
    } catch (...) {
        qCWarning(lcPlayer) << "[CORVANE Player] quit hook failed";
    }
    // The tray may have been destroyed while the hook was suspended.
    if (tray) {
        tray->hookFinished();
    }
}

PlayerTray& PlayerTray::instance() {
    if (!g_sharedTray) {
        g_sharedTray = new PlayerTray();
        qAddPostRoutine(destroySharedTray);
    }
    return *g_sharedTray;
}

PlayerTray::PlayerTray(PlayerTrayTiming timing, AvailabilityProbe probe, QObject* parent)
    : QObject(parent),
      m_timing(timing),
      m_probe(probe ? std::move(probe)
                    : AvailabilityProbe(&QSystemTrayIcon::isSystemTrayAvailable)),
      m_quitHandler([] { QCoreApplication::quit(); }) {
    m_quitLimit.setSingleShot(true);
    connect(&m_quitLimit, &QTimer::timeout, this, [this] { finishQuit(true); });
}

PlayerTray::~PlayerTray() {
    // The icon refers to the menu, so it goes first.
    m_tray.reset();
    m_menu.reset();
}

// QMenu is a widget, so a plain QGuiApplication is not enough. The menu stays when a later step of
// initialize() fails, and the next attempt reuses it.
bool PlayerTray::ensureMenu() {
    if (m_menu) {
        return true;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!m_warnedNoApplication) {
            m_warnedNoApplication = true;
            qCWarning(lcPlayer) << "[CORVANE Player] tray: needs a QApplication; no tray icon";
        }
        return false;
    }
    m_menu = std::make_unique<QMenu>();
    for (const TrayMenuEntry& entry : playerTrayMenuEntries()) {
        if (entry.action == TrayMenuAction::Separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* item = m_menu->addAction(entry.text);
        // Separators were skipped above, so m_actions holds only real items.
        m_actions.insert(entry.action, item);
        switch (entry.action) {
            case TrayMenuAction::Open:
                connect(item, &QAction::triggered, this, &PlayerTray::showWindow);
                break;
            case TrayMenuAction::Close:
                connect(item, &QAction::triggered, this, &PlayerTray::requestQuit);
                break;
            default:
                // Enabled, and deliberately without an effect.
                break;
        }
    }
    return true;
}

QAction* PlayerTray::action(TrayMenuAction action) const {
    // Null for Separator, and for any action before the menu is built.
    return m_actions.value(action);
}

// Each failing step returns before m_initialized is set, so the next call tries again; one flag
// per cause keeps the log to a single line for each.
bool PlayerTray::initialize() {
    if (m_initialized) {
        return true;
    }
    if (!ensureMenu()) {
        return false;
    }
    if (!m_probe()) {
        if (!m_warnedUnavailable) {
            m_warnedUnavailable = true;
            qCInfo(lcPlayer)
                << "[CORVANE Player] tray: no system tray on this desktop; no tray icon";
        }
        return false;
    }
    QIcon icon;
    icon.addFile(QString::fromLatin1(kIconSmall), QSize(32, 32));
    icon.addFile(QString::fromLatin1(kIconLarge), QSize(64, 64));
    // addFile reports no error, so the sizes the icon offers are what tells whether an image was
    // found.
    if (icon.availableSizes().isEmpty()) {
        if (!m_warnedNoIcon) {
            m_warnedNoIcon = true;
            qCWarning(lcPlayer) << "[CORVANE Player] tray: icon resource missing; no tray icon";
        }
        return false;
    }
    m_tray = std::make_unique<QSystemTrayIcon>(icon);
    m_tray->setToolTip(QStringLiteral("Corvane"));
    // The icon does not take ownership of the menu, so m_menu has to outlive it.
    m_tray->setContextMenu(m_menu.get());
    // A right click opens the context menu by itself; a plain click brings the window up.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    showWindow();
                }
            });
    m_tray->show();
    m_initialized = true;
    return true;
}

QWindow* PlayerTray::window() const {
    // A QPointer: once the chosen window is destroyed this is null and the search below takes
    // over.
    if (m_window) {
        return m_window;
    }
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* candidate : windows) {
        // Popups, tool windows and dialogs have other types and are passed over.
        if (candidate->type() == Qt::Window) {
            return candidate;
        }
    }
    return nullptr;
}

void PlayerTray::showWindow() {
    QWindow* target = window();
    if (!target) {
        return;
    }
    if (target->windowStates() & Qt::WindowMinimized) {
        // Clears only the minimised bit: minimised plus maximised becomes maximised.
        target->setWindowStates(target->windowStates() & ~Qt::WindowMinimized);
    }
    // Not show(): that would also take a maximised window back to its normal size.
    target->setVisible(true);
    target->raise();
    target->requestActivate();
}

// Ids count up from 1 and are not reused, so removing one that is already gone does nothing. With
// a null context the hook stays until removeQuitHook is called.
int PlayerTray::addQuitHook(QObject* context, QuitHook hook) {
    const int id = m_nextHook++;
    m_hooks.insert(id, std::move(hook));
    if (context) {
        connect(context, &QObject::destroyed, this, [this, id] { removeQuitHook(id); });
    }
    return id;
}

void PlayerTray::removeQuitHook(int id) {
    m_hooks.remove(id);
}

void PlayerTray::requestQuit() {
    if (m_quitting) {
        return;
    }
    // Not reset anywhere, so a tray goes through one quit only.
    m_quitting = true;
    // Emitted before the hooks are copied, so a directly connected listener can still add one.
    Q_EMIT quitRequested();
    // Counts the start loop itself, so a hook that finishes at once cannot end the wait early.
    m_pendingHooks = 1;
    // A copy, so a hook that adds or removes hooks cannot disturb the loop.
    const auto hooks = m_hooks.values();
    for (const QuitHook& hook : hooks) {
        ++m_pendingHooks;
        // The coroutine runs at once up to its first suspension, and dropping its task does not
        // cancel it. With hook A finishing at once and B suspending, the count goes 1, 2, 1, 2,
        // then 1 after the loop's own hookFinished, and 0 when B ends.
        runQuitHook(hook, QPointer<PlayerTray>(this));
    }
    // Started before the last hookFinished, which with nothing pending finishes the quit at once
    // and stops the timer.
    m_quitLimit.start(m_timing.quitHookLimit);
    hookFinished();
}

void PlayerTray::quitOnClose(QWindow* window) {
    if (!window || m_closeWatched.contains(window)) {
        return;
    }
    m_closeWatched << window;
    window->installEventFilter(this);
}

bool PlayerTray::eventFilter(QObject* watched, QEvent* event) {
    // Once the hooks are done the close is the application's own ending and goes through.
    if (event->type() == QEvent::Close && !m_quitDone) {
        // A destroyed window leaves a null QPointer here, which matches no watched object.
        for (const QPointer<QWindow>& window : std::as_const(m_closeWatched)) {
            if (window == watched) {
                event->ignore();
                requestQuit();
                // Returning true keeps the event from the window. Closes repeated during the wait
                // are swallowed too, as requestQuit ignores them.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlayerTray::hookFinished() {
    // Hooks may still report after a timeout; the count then reaches 0 and finishQuit returns at
    // its guard.
    if (m_pendingHooks > 0 && --m_pendingHooks == 0) {
        finishQuit(false);
    }
}

void PlayerTray::finishQuit(bool timedOut) {
    if (m_quitDone) {
        return;
    }
    // Set before the handler runs: quitting may close the windows, and eventFilter must let those
    // closes through.
    m_quitDone = true;
    m_quitLimit.stop();
    if (timedOut) {
        qCWarning(lcPlayer) << "[CORVANE Player] tray: closing before" << m_pendingHooks
                            << "quit hook(s) finished";
    }
    Q_EMIT quitting(timedOut);
    if (m_quitHandler) {
        m_quitHandler();
    }
}

PlayerSystemTrayService::PlayerSystemTrayService()
    : PlayerSystemTrayService(PlayerTray::instance()) {}

PlayerSystemTrayService::PlayerSystemTrayService(PlayerTray& tray) : m_tray(&tray) {}

void PlayerSystemTrayService::initialize() {
    // m_tray is null once the tray has been destroyed.
    if (m_initialized || !m_tray) {
        return;
    }
    m_initialized = m_tray->initialize();
}

}  // namespace corvane
