#include "view/prehome/register_view_state.h"

#include "service/gateway/auth_service.h"
#include "utils/guarded.h"
#include "view/prehome/pre_home_session.h"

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

void RegisterViewState::setHasAcceptor(bool has) {
    if (has == m_hasAcceptor) {
        return;
    }
    m_hasAcceptor = has;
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

QCoro::Task<void> RegisterViewState::registerAccount(QString name, QString email, QString login,
                                                     QString password, QString passwordConfirm) {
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
    const auto& session = m_controller->session();
    if (!session) {
        co_return;
    }
    const QVariant value = prehome::toVariant(session);
    if (m_hasAcceptor) {
        Q_EMIT sessionAccepted(value);
    } else {
        Q_EMIT openOnboarding(value);
    }
}

}  // namespace corvane
