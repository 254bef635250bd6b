/*
 * Presents the session's profiles as plain maps for QML and carries a choice through to the next
 * screen. The session lives only in the controller, and the getters derive their values from it on
 * each read. select checks the index and starts selectProfile, which waits for the controller and
 * then passes the updated session to the owner or opens the home screen.
 */
#include "view/prehome/profile_selection_view_state.h"

#include <QUrl>
#include <QVariantMap>

#include "utils/guarded.h"
#include "view/prehome/pre_home_routes.h"
#include "view/prehome/pre_home_session.h"

namespace corvane {

ProfileSelectionViewState::ProfileSelectionViewState(QObject* parent)
    : ProfileSelectionViewState(AuthController::Timing{}, parent) {}

ProfileSelectionViewState::ProfileSelectionViewState(AuthController::Timing timing, QObject* parent)
    : QObject(parent), m_controller(new AuthController(timing, this)) {
    connect(m_controller, &AuthController::changed, this, &ProfileSelectionViewState::changed);
}

QVariant ProfileSelectionViewState::session() const {
    return prehome::toVariant(m_controller->session());
}

// A value that does not hold an AuthSessionModel converts to none, so setting one clears the
// session instead of being ignored.
void ProfileSelectionViewState::setSession(const QVariant& session) {
    m_controller->setSession(prehome::fromVariant(session));
}

void ProfileSelectionViewState::setSession(const AuthSessionModel& session) {
    m_controller->setSession(session);
}

QString ProfileSelectionViewState::accountLogin() const {
    const auto& session = m_controller->session();
    return session ? session->account.login : QString();
}

// Gives the normalized URL, or an empty string for what must not be loaded. Strict parsing rejects
// malformed text instead of repairing it. A file URL fails on its scheme, a relative path on its
// missing scheme and host, and an upper-case HTTPS scheme passes.
QString ProfileSelectionViewState::safeAvatarUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    return parsed.toString();
}

QVariantList ProfileSelectionViewState::profiles() const {
    QVariantList out;
    const auto& session = m_controller->session();
    if (!session) {
        return out;
    }
    for (const ProfileModel& profile : session->profiles) {
        // Nothing is skipped or sorted here: select uses the card's index directly on
        // session->profiles, so both lists must keep the same order.
        out.append(QVariantMap{
            {QStringLiteral("id"), profile.id},
            {QStringLiteral("name"), profile.name},
            {QStringLiteral("avatarUrl"), safeAvatarUrl(profile.avatarUrlText())},
        });
    }
    return out;
}

bool ProfileSelectionViewState::loading() const {
    return m_controller->loading();
}

// An error with empty text reads as no error here, though selectProfile still takes its presence
// as a failure.
QString ProfileSelectionViewState::errorText() const {
    const auto& error = m_controller->error();
    return error ? *error : QString();
}

void ProfileSelectionViewState::setNavigator(Navigator* navigator) {
    if (navigator == m_navigator) {
        return;
    }
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void ProfileSelectionViewState::setSessionAcceptedCallback(const QJSValue& callback) {
    if (callback.strictlyEquals(m_sessionAccepted)) {
        return;
    }
    m_sessionAccepted = callback;
    Q_EMIT changed();
}

void ProfileSelectionViewState::select(int index) {
    const auto& session = m_controller->session();
    // The session is tested before its list is measured. With three profiles, 0 to 2 are accepted,
    // while -1 and 3 do nothing.
    if (loading() || !session || index < 0 || index >= session->profiles.size()) {
        return;
    }
    // Runs on by itself; the result arrives through the controller and the signals.
    (void)selectProfile(session->profiles.at(index));
}

// The profile is taken by value because the session's list, where select finds it, may be replaced
// while the coroutine is suspended.
QCoro::Task<void> ProfileSelectionViewState::selectProfile(ProfileModel profile) {
    auto alive = guard(this);
    co_await m_controller->selectProfile(std::move(profile));
    if (!alive) {
        co_return;
    }
    // A failed selection keeps the screen's session, which may already name a profile:
    // the error, not the profile, tells the outcome.
    const auto& session = m_controller->session();
    if (m_controller->error() || !session || !session->selectedProfile) {
        co_return;
    }
    // session refers into the controller, so the value is made before the owner's callback runs
    // and possibly changes it.
    const QVariant value = prehome::toVariant(session);
    if (prehome::callOwner(m_sessionAccepted, value, this, m_navigator)) {
        co_return;
    }
    // Bare, the screen gives way to the home screen of the chosen profile.
    if (m_navigator) {
        prehome::replaceWithHome(*m_navigator, value);
    }
}

}  // namespace corvane
