/*
 * Runs a registration from the form to the next screen. submit starts registerAccount, which waits
 * for the controller and gives a resulting session to routeSession. With an owner, the session
 * goes to the callback and the form may then have to remove itself from the navigator; bare, it is
 * replaced by the onboarding flow. The navigator and the form's own item are held weakly, since
 * both can disappear while a request or a callback runs.
 */
#include "view/prehome/register_view_state.h"

#include "service/gateway/auth_service.h"
#include "utils/guarded.h"
#include "view/prehome/pre_home_routes.h"

namespace corvane {

RegisterViewState::RegisterViewState(QObject* parent)
    : RegisterViewState(AuthController::Timing{}, parent) {}

RegisterViewState::RegisterViewState(AuthController::Timing timing, QObject* parent)
    : QObject(parent), m_controller(new AuthController(timing, this)) {
    connect(m_controller, &AuthController::changed, this, &RegisterViewState::changed);
}

bool RegisterViewState::loading() const {
    return m_controller->loading();
}

QString RegisterViewState::errorText() const {
    const auto& error = m_controller->error();
    return error ? *error : QString();
}

void RegisterViewState::setNavigator(Navigator* navigator) {
    if (navigator == m_navigator) {
        return;
    }
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

// Shares navigatorChanged with the navigator, as the two together tell where the form stands.
void RegisterViewState::setRouteItem(QQuickItem* item) {
    if (item == m_routeItem) {
        return;
    }
    m_routeItem = item;
    Q_EMIT navigatorChanged();
}

void RegisterViewState::setSessionAcceptedCallback(const QJSValue& callback) {
    if (callback.strictlyEquals(m_sessionAccepted)) {
        return;
    }
    m_sessionAccepted = callback;
    Q_EMIT changed();
}

void RegisterViewState::setShowLoginCallback(const QJSValue& callback) {
    if (callback.strictlyEquals(m_showLogin)) {
        return;
    }
    m_showLogin = callback;
    Q_EMIT changed();
}

void RegisterViewState::submit(const QString& name, const QString& email, const QString& login,
                               const QString& password, const QString& passwordConfirm) {
    if (loading()) {
        return;
    }
    // Runs on by itself; the result arrives through the controller and the signals.
    (void)registerAccount(name, email, login, password, passwordConfirm);
}

// The texts are taken by value: submit returns at the first suspension, and references to its
// arguments could then dangle.
QCoro::Task<void> RegisterViewState::registerAccount(QString name, QString email, QString login,
                                                     QString password, QString passwordConfirm) {
    // Tested after the wait, as the form may be closed and this object destroyed before the
    // gateway answers.
    auto alive = guard(this);
    // Built before the co_await: GCC 12 mishandles an aggregate temporary inside a
    // co_await expression.
    AuthService::Registration registration{
        .email = email.trimmed(),
        .login = login.trimmed(),
        .ownerName = name.trimmed(),
        .password = password,
        .passwordConfirm = passwordConfirm,
    };
    co_await m_controller->registerAccount(std::move(registration));
    if (!alive) {
        co_return;
    }
    // Copied out of the controller, so that the callback can change or destroy the controller
    // without affecting the session being routed.
    const std::optional<AuthSessionModel> session = m_controller->session();
    if (session) {
        routeSession(*session);
    }
}

void RegisterViewState::routeSession(const AuthSessionModel& session) {
    const QVariant value = QVariant::fromValue(session);
    // Tested here rather than through callOwner's result, because the form's place on the
    // navigator must be recorded before the callback can change it.
    if (!m_sessionAccepted.isCallable()) {
        if (m_navigator) {
            prehome::replaceWithOnboarding(*m_navigator, value);
        }
        return;
    }
    // Only locals after the call: the owner may close this screen while it runs.
    const QPointer<Navigator> navigator = m_navigator;
    const QPointer<QQuickItem> item = m_routeItem;
    // True only for a form on top with a page beneath it. At depth 2 with this item current, the
    // form pops itself afterwards; at depth 1 there is nothing to return to, and a form embedded
    // in an owner's page is not the current item. If the owner replaces the top during the call,
    // the second comparison fails and the new page stays.
    const bool pushed =
        navigator && item && navigator->currentItem() == item && navigator->depth() > 1;
    prehome::callOwner(m_sessionAccepted, value, this, navigator);
    // Pushed by a bare sign-in form: the form goes once the owner has the session, unless
    // the owner already routed past it.
    if (pushed && navigator && item && navigator->currentItem() == item) {
        navigator->pop();
    }
}

void RegisterViewState::backToLogin() {
    if (prehome::callOwner(m_showLogin)) {
        return;
    }
    // Without an owner, the form relies on the sign-in form lying beneath it. With no navigator
    // either, nothing happens.
    if (m_navigator) {
        m_navigator->pop();
    }
}

}  // namespace corvane
