#include "view/prehome/login_view_state.h"

#include "utils/guarded.h"
#include "view/prehome/pre_home_session.h"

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

void LoginViewState::setHasAcceptor(bool has) {
    if (has == m_hasAcceptor) {
        return;
    }
    m_hasAcceptor = has;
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
    auto alive = guard(this);
    m_notice.clear();
    co_await m_controller->login(login.trimmed(), password);
    if (!alive) {
        co_return;
    }
    const auto& session = m_controller->session();
    if (!session) {
        co_return;
    }
    const QVariant value = prehome::toVariant(session);
    if (m_hasAcceptor) {
        Q_EMIT sessionAccepted(value);
    } else if (session->isGuest()) {
        Q_EMIT openOnboarding(value);
    } else {
        Q_EMIT openProfileSelection(value);
    }
}

}  // namespace corvane
