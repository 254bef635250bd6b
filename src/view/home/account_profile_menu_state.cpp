/*
 * Keeps the account menu's open state and runs its actions. Hover events set two flags and start
 * or stop one single-shot timer, whose timeout closes the menu. An action copies the guarded
 * pointers it needs, closes the menu and then runs as a coroutine that outlives the call. A
 * profile switch differs: it closes the menu only after the gateway has accepted the profile.
 * Settings and profile switch can end by replacing the home route, and logout by replacing the
 * whole stack.
 */
#include "view/home/account_profile_menu_state.h"

#include <QUrl>
#include <exception>

#include "model/absolute_url.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/home/home_routes.h"
#include "view/trakt/trakt_page_opener.h"

namespace corvane {

AccountProfileMenuState::AccountProfileMenuState(QObject* parent)
    : AccountProfileMenuState(HomeTimings::standard(), parent) {}

AccountProfileMenuState::AccountProfileMenuState(HomeTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    // A single shot: one timeout closes the menu, and the timer then rests until the next
    // scheduleClose().
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(m_timings.menuCloseGrace);
    connect(&m_closeTimer, &QTimer::timeout, this, &AccountProfileMenuState::close);
}

AccountProfileMenuState::~AccountProfileMenuState() {
    m_closeTimer.stop();
}

// A value that is no session is ignored and the previous session stays. Otherwise both signals go
// out, because the profile list and the top avatar are derived from the session.
void AccountProfileMenuState::setSession(const QVariant& session) {
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    m_session = session.value<AuthSessionModel>();
    Q_EMIT sessionChanged();
    Q_EMIT profilesChanged();
}

void AccountProfileMenuState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void AccountProfileMenuState::setHome(QQuickItem* home) {
    if (m_home != home) {
        m_home = home;
        Q_EMIT homeChanged();
    }
}

void AccountProfileMenuState::setSessionCallback(const QJSValue& callback) {
    m_sessionCallback = callback;
    Q_EMIT sessionCallbackChanged();
}

QVariant AccountProfileMenuState::switchingProfileIdValue() const {
    // With no switch running this is an invalid QVariant, which QML sees as undefined.
    return m_switchingProfileId ? QVariant::fromValue(*m_switchingProfileId) : QVariant();
}

QString AccountProfileMenuState::avatarSource(const std::optional<QString>& avatarUrl) {
    const std::optional<QString> absolute = absoluteUrl(avatarUrl);
    if (!absolute) {
        return {};
    }
    const QUrl parsed(absolute->trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // An address without a host is refused as well as one with another scheme, so "file:" pictures
    // come back empty.
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    return parsed.toString();
}

QVariantList AccountProfileMenuState::profiles() const {
    QVariantList out;
    // Without a selected profile the optional stays empty and equals no id, so no entry is marked
    // as selected.
    const std::optional<qint64> selectedId =
        m_session.selectedProfile ? std::optional<qint64>(m_session.selectedProfile->id)
                                  : std::nullopt;
    for (const ProfileModel& profile : m_session.profiles) {
        out.append(QVariantMap{
            {QStringLiteral("id"), profile.id},
            {QStringLiteral("name"), profile.name},
            {QStringLiteral("avatarUrl"), avatarSource(profile.avatarUrl)},
            {QStringLiteral("selected"), selectedId == profile.id},
        });
    }
    return out;
}

QString AccountProfileMenuState::topAvatarUrl() const {
    return m_session.selectedProfile ? avatarSource(m_session.selectedProfile->avatarUrl)
                                     : QString();
}

void AccountProfileMenuState::setOpen(bool open) {
    if (m_open != open) {
        m_open = open;
    }
    // closePending follows the timer, which changes with either value.
    Q_EMIT openChanged();
}

void AccountProfileMenuState::triggerEntered() {
    // Entering the trigger cancels a pending close, so coming back within the grace time keeps the
    // menu open.
    m_triggerHovered = true;
    m_closeTimer.stop();
    setOpen(true);
}

// One pointer move may leave one area and enter the other, and the two are heard in either
// order: a close is scheduled only when the pointer is over neither.
void AccountProfileMenuState::triggerExited() {
    // Moving from trigger to panel works in both orders. If the exit is heard first, the timer
    // starts and panelEntered() stops it; if the panel is heard first, its flag is set already and
    // no close is scheduled.
    m_triggerHovered = false;
    if (!m_panelHovered) {
        scheduleClose();
    }
}

void AccountProfileMenuState::panelEntered() {
    // A hover heard after the menu has closed is ignored. Recording it would leave the panel flag
    // set and keep the next triggerExited() from scheduling a close.
    if (!m_open) {
        return;
    }
    m_panelHovered = true;
    m_closeTimer.stop();
    // closePending shares this signal, so it is sent although the menu was open before.
    Q_EMIT openChanged();
}

void AccountProfileMenuState::panelExited() {
    m_panelHovered = false;
    if (!m_triggerHovered) {
        scheduleClose();
    }
}

void AccountProfileMenuState::scheduleClose() {
    if (!m_open) {
        return;
    }
    // Starting a running timer restarts it, so the grace time counts from the latest exit.
    m_closeTimer.start();
    Q_EMIT openChanged();
}

void AccountProfileMenuState::close() {
    m_closeTimer.stop();
    // The panel goes with its hover.
    m_panelHovered = false;
    // Emits even when the menu was closed already, since stopping the timer may have changed
    // closePending.
    setOpen(false);
}

void AccountProfileMenuState::openSettings() {
    // The stack and the home screen are taken before the menu closes.
    QPointer<Navigator> navigator = m_navigator;
    QPointer<QQuickItem> home = m_home;
    close();
    runSettings(navigator, home);
}

// Only the two pointers and the result are used after the wait, never the menu itself, which may
// be gone by then.
QCoro::Task<void> AccountProfileMenuState::runSettings(QPointer<Navigator> navigator,
                                                       QPointer<QQuickItem> home) {
    if (!navigator) {
        co_return;
    }
    const QVariant result = co_await openSettingsPage(*navigator, m_session, m_sessionCallback);
    // A page removed by its own profile switch closes with nothing: that switch has built
    // the new stack already.
    const std::optional<AuthSessionModel> session = sessionFromResult(result);
    // The pointers are tested again because navigator or home may have been destroyed while the
    // settings page was open. No session in the result means there is nothing to replace.
    if (!session || !navigator || !home) {
        co_return;
    }
    replaceHomeRoute(*navigator, home, *session);
}

void AccountProfileMenuState::openTrakt() {
    QPointer<Navigator> navigator = m_navigator;
    close();
    runPage(Page::Trakt, navigator);
}

void AccountProfileMenuState::openHistory() {
    QPointer<Navigator> navigator = m_navigator;
    close();
    runPage(Page::History, navigator);
}

void AccountProfileMenuState::openFavorites() {
    QPointer<Navigator> navigator = m_navigator;
    close();
    runPage(Page::Favorites, navigator);
}

// Without a navigator no page opens, though the menu has closed by then. Nothing of the menu is
// touched after the wait.
QCoro::Task<void> AccountProfileMenuState::runPage(Page page, QPointer<Navigator> navigator) {
    if (!navigator) {
        co_return;
    }
    // These pages hand back nothing.
    switch (page) {
        case Page::Trakt:
            co_await openTraktPage(*navigator, m_session);
            break;
        case Page::History:
            co_await openHistoryPage(*navigator, m_session);
            break;
        case Page::Favorites:
            co_await openFavoritesPage(*navigator, m_session);
            break;
    }
}

void AccountProfileMenuState::manualImport() {
    close();
    Q_EMIT manualImportRequested();
}

// A set id means a switch is running: it feeds the switching property and makes selectProfile()
// refuse another one. Null ends it.
void AccountProfileMenuState::setSwitching(std::optional<qint64> id) {
    m_switchingProfileId = id;
    Q_EMIT switchingChanged();
}

void AccountProfileMenuState::selectProfile(const QVariant& profileId) {
    bool ok = false;
    const qint64 id = profileId.toLongLong(&ok);
    // Ignores a value that is no whole number, and any choice made while another switch waits for
    // its answer.
    if (!ok || m_switchingProfileId) {
        return;
    }
    // Choosing the current profile does nothing: the menu stays open and no request is sent.
    if (m_session.selectedProfile && m_session.selectedProfile->id == id) {
        return;
    }
    for (const ProfileModel& profile : m_session.profiles) {
        if (profile.id == id) {
            // Marked before the call, because the coroutine starts running at once and clears the
            // mark at its end. Marking afterwards could leave the menu switching for good.
            setSwitching(id);
            runSwitch(profile);
            return;
        }
    }
}

// The profile is taken by value: the caller passes an element of m_session.profiles, and the
// session may be replaced during the wait.
QCoro::Task<void> AccountProfileMenuState::runSwitch(ProfileModel profile) {
    auto alive = guard(this);
    // Taken now: the panel may close while the gateway answers.
    QPointer<Navigator> navigator = m_navigator;
    QPointer<QQuickItem> home = m_home;
    // Held by this call, not by the menu: the menu may go while the gateway answers.
    const AuthService auth;
    std::optional<AuthSessionModel> chosen;
    try {
        AuthSessionModel session = co_await auth.selectProfile(profile);
        chosen = session;
    } catch (const std::exception& e) {
        qCDebug(lcUiState).noquote() << "[HomeView] profile switch failed:" << e.what();
    }
    // Without the menu no route is replaced either, even if the gateway accepted the switch.
    if (!alive) {
        co_return;
    }
    // A failed switch leaves the menu as it is, so the user can choose again.
    if (chosen) {
        close();
    }
    // Cleared after success and failure alike, otherwise later choices would stay blocked.
    setSwitching(std::nullopt);
    if (chosen && navigator && home) {
        // Comes last and uses only local values, after the menu's own state has been settled.
        replaceHomeRoute(*navigator, home, *chosen);
    }
}

void AccountProfileMenuState::logout() {
    QPointer<Navigator> navigator = m_navigator;
    close();
    runLogout(navigator);
}

// Uses no member of the menu, so it can finish after the menu is gone. The service is held by the
// coroutine for the same reason.
QCoro::Task<void> AccountProfileMenuState::runLogout(QPointer<Navigator> navigator) {
    const AuthService auth;
    try {
        co_await auth.logout();
    } catch (const std::exception& e) {
        // The stored session is still there: the user stays signed in, here.
        qCWarning(lcSession).noquote() << "[HomeView] logout stopped:" << e.what();
        co_return;
    }
    // Reached only when logout has not thrown; the stack is then replaced if the navigator still
    // exists.
    if (navigator) {
        replaceStackWithSessionGate(*navigator);
    }
}

}  // namespace corvane
