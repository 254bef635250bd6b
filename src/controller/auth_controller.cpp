#include "controller/auth_controller.h"

#include "controller/attempt.h"

#include <QPointer>

#include "controller/error_text.h"
#include "platform/data_protection.h"
#include "service/desktop/sessao_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "utils/with_timeout.h"

namespace corvane {

AuthController::AuthController(QObject* parent) : AuthController(Timing{}, parent) {}

AuthController::AuthController(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing) {}

void AuthController::setSession(std::optional<AuthSessionModel> session) {
    m_session = std::move(session);
    emit changed();
}

void AuthController::begin() {
    m_loading = true;
    m_error.reset();
    emit changed();
}

void AuthController::end() {
    m_loading = false;
    emit changed();
}

AuthService::StillWanted AuthController::stillWanted(quint64 generation) {
    QPointer<AuthController> self(this);
    return [self, generation] { return self && self->m_generation == generation; };
}

quint64 AuthController::start() {
    const quint64 generation = ++m_generation;
    begin();
    return generation;
}

QCoro::Task<void> AuthController::settle(quint64 generation,
                                         QCoro::Task<AuthSessionModel> operation,
                                         std::shared_ptr<bool> expired) {
    auto alive = guard(this);
    auto obtained = co_await attempt(std::move(operation));
    if (!obtained && expired && failedWith<TimeLimitError>(obtained)) {
        *expired = true;
    }
    if (!alive || generation != m_generation) {
        // Gone, or a newer operation owns the fields now.
        co_return;
    }
    if (obtained) {
        m_session = std::move(*obtained);
    } else {
        m_error = obtained.errorText();
    }
    end();
}

QCoro::Task<void> AuthController::login(QString login, QString password) {
    const quint64 generation = start();
    co_await settle(generation, m_service.login(login, password, stillWanted(generation)));
}

QCoro::Task<void> AuthController::registerAccount(AuthService::Registration registration) {
    const quint64 generation = start();
    co_await settle(generation, m_service.registerAccount(registration, stillWanted(generation)));
}

QCoro::Task<void> AuthController::selectProfile(ProfileModel profile) {
    const quint64 generation = start();
    co_await settle(generation, m_service.selectProfile(profile, stillWanted(generation)));
}

QCoro::Task<void> AuthController::validateSelectedProfile() {
    if (!m_session || !m_session->selectedProfile) {
        co_return;
    }
    co_await selectProfile(*m_session->selectedProfile);
}

QCoro::Task<void> AuthController::refreshSessionToken() {
    if (!m_session) {
        m_error = QString::fromUtf8(ApiException::kSessionMissing);
        emit changed();
        co_return;
    }
    const AuthSessionModel current = *m_session;
    const quint64 generation = start();
    auto expired = std::make_shared<bool>(false);
    QPointer<AuthController> self(this);
    // Within the limit the usual rule holds (the newest operation of this controller).
    // Past it the request has run on and, with single-use refresh tokens, has used up
    // the stored one: its answer is still saved while the stored session is the one it
    // refreshed (no logout, no newer sign-in since); otherwise it is dropped.
    AuthService::StillWanted wanted = [self, generation, expired, current] {
        if (*expired) {
            return SessaoService::instance().session() == current;
        }
        return self && self->m_generation == generation;
    };
    co_await settle(generation,
                    withTimeout(refreshing(self, m_service, current, std::move(wanted), expired),
                                m_timing.refreshLimit),
                    expired);
}

QCoro::Task<AuthSessionModel> AuthController::refreshing(QPointer<AuthController> self,
                                                         AuthService service,
                                                         AuthSessionModel current,
                                                         AuthService::StillWanted wanted,
                                                         std::shared_ptr<bool> expired) {
    std::optional<AuthSessionModel> next;
    try {
        next = co_await service.refresh(current, std::move(wanted));
    } catch (...) {
        if (*expired) {
            qCInfo(lcSession) << "[SESSION] late token refresh dropped";
        }
        throw;
    }
    if (*expired) {
        qCInfo(lcSession) << "[SESSION] late token refresh saved";
        // The controller holds it too while it still holds the session refreshed, so
        // that a retry sends the refresh token that is still valid.
        if (self && self->m_session == current) {
            self->setSession(*next);
        }
    }
    co_return AuthSessionModel(*next);
}

QCoro::Task<void> AuthController::restoreLocalSession() {
    auto alive = guard(this);
    const quint64 generation = start();
    auto restored =
        co_await attempt(withTimeout(m_service.restoreLocalSession(), m_timing.restoreLimit));
    // Only a file that fails with its key at hand is to blame. A slow protection layer
    // past the limit, or a key that cannot be had now (a locked keyring, a cancelled
    // unlock, no Secret Service), leaves it for the next start.
    bool fileToBlame = false;
    if (!restored) {
        try {
            std::rethrow_exception(restored.failure());
        } catch (const TimeLimitError&) {
        } catch (const platform::DataProtectionUnavailable& e) {
            qCInfo(lcSession).noquote()
                << "[SESSION] stored session kept, its key is out of reach:" << e.what();
        } catch (...) {
            fileToBlame = true;
        }
    }
    if (!alive) {
        co_return;
    }
    if (fileToBlame) {
        // A damaged file never blocks the next start.
        co_await m_service.logout();
        if (!alive) {
            co_return;
        }
    }
    if (generation != m_generation) {
        co_return;
    }
    if (restored) {
        m_session = std::move(*restored);
    } else {
        m_session.reset();
        m_error = restored.errorText();
    }
    end();
}

void AuthController::submitLogin(const QString& login, const QString& password) {
    this->login(login, password);
}

void AuthController::submitRegistration(const QString& email, const QString& login,
                                        const QString& ownerName, const QString& password,
                                        const QString& passwordConfirm) {
    AuthService::Registration registration{email, login, ownerName, password, passwordConfirm};
    registerAccount(std::move(registration));
}

}  // namespace corvane
