/*
 * Runs a sign-in attempt from the form to the next screen. submit starts the login coroutine and
 * drops its task. The coroutine waits for the controller, then reads the outcome from the
 * controller's session, not from a return value, and hands a session to routeSession. Failures
 * stay in the controller, whose changed signal is passed on so that bindings read loading and
 * errorText again.
 */
#include "view/prehome/login_view_state.h"

#include "utils/guarded.h"
#include "view/prehome/pre_home_routes.h"

namespace corvane {

LoginViewState::LoginViewState(QObject* parent)
    : LoginViewState(AuthController::Timing{}, parent) {}

LoginViewState::LoginViewState(AuthController::Timing timing, QObject* parent)
    : QObject(parent), m_controller(new AuthController(timing, this)) {
    connect(m_controller, &AuthController::changed, this, &LoginViewState::changed);
}

bool LoginViewState::loading() const {
    return m_controller->loading();
}

QString LoginViewState::errorText() const {
    // The controller's error wins over the notice. An error that is present but empty counts as
    // none, so the notice still shows.
    const auto& error = m_controller->error();
    if (error && !error->isEmpty()) {
        return *error;
    }
    return m_notice;
}

void LoginViewState::setNotice(const QString& notice) {
    if (notice == m_notice) {
        return;
    }
    m_notice = notice;
    Q_EMIT changed();
}

void LoginViewState::setNavigator(Navigator* navigator) {
    if (navigator == m_navigator) {
        return;
    }
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void LoginViewState::setSessionAcceptedCallback(const QJSValue& callback) {
    // Strict equality works as in JavaScript: the same function object assigned again emits
    // nothing, while another function with the same body is a change.
    if (callback.strictlyEquals(m_sessionAccepted)) {
        return;
    }
    m_sessionAccepted = callback;
    Q_EMIT changed();
}

void LoginViewState::setShowRegisterCallback(const QJSValue& callback) {
    if (callback.strictlyEquals(m_showRegister)) {
        return;
    }
    m_showRegister = callback;
    Q_EMIT changed();
}

void LoginViewState::submit(const QString& login, const QString& password) {
    if (loading()) {
        return;
    }
    // Runs on by itself; the result arrives through the controller and the signals.
    (void)this->login(login, password);
}

QCoro::Task<void> LoginViewState::login(QString login, QString password) {
    // Taken before the first suspension, because this object can be destroyed while the request
    // runs and no member may be touched after that.
    auto alive = guard(this);
    m_notice.clear();
    co_await m_controller->login(login.trimmed(), password);
    if (!alive) {
        co_return;
    }
    // A copy, because the owner's callback may replace the controller's session.
    const std::optional<AuthSessionModel> session = m_controller->session();
    if (session) {
        routeSession(*session);
    }
}

void LoginViewState::routeSession(const AuthSessionModel& session) {
    const QVariant value = QVariant::fromValue(session);
    if (prehome::callOwner(m_sessionAccepted, value, this, m_navigator)) {
        return;
    }
    if (!m_navigator) {
        return;
    }
    if (session.isGuest()) {
        prehome::replaceWithOnboarding(*m_navigator, value);
    } else {
        prehome::replaceWithProfileSelection(*m_navigator, value);
    }
}

void LoginViewState::createAccount() {
    if (prehome::callOwner(m_showRegister)) {
        return;
    }
    if (m_navigator) {
        // An owner that gave only the session callback still gets the session made in the pushed
        // form.
        prehome::pushRegistration(*m_navigator, m_sessionAccepted);
    }
}

}  // namespace corvane
