#pragma once
// Sign-in, registration, token refresh and profile selection on the gateway, plus the
// two local operations (restore the stored session, log out). Every session obtained
// is saved through SessaoService, but only after the whole answer was read.

#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/profile_model.h"
#include "service/gateway/api_exception.h"

namespace corvane {

class ApiService;

// Thrown when an answer arrives for an operation that is no longer wanted (its caller
// gave up, or the user logged out meanwhile): the session it carried is not saved.
class StaleSessionError : public ApiException {
public:
    StaleSessionError() : ApiException(QString::fromUtf8(kSessionMissing)) {}
};

class AuthService {
public:
    // Asked right before a session is saved; false drops it.
    using StillWanted = std::function<bool()>;

    struct Registration {
        QString email;
        QString login;
        QString ownerName;
        QString password;
        QString passwordConfirm;
    };

    AuthService();

    QCoro::Task<AuthSessionModel> login(QString login, QString password,
                                        StillWanted wanted = {}) const;
    QCoro::Task<AuthSessionModel> registerAccount(Registration registration,
                                                  StillWanted wanted = {}) const;
    QCoro::Task<AuthSessionModel> refresh(AuthSessionModel session, StillWanted wanted = {}) const;
    QCoro::Task<AuthSessionModel> selectProfile(ProfileModel profile,
                                                StillWanted wanted = {}) const;
    QCoro::Task<void> logout() const;
    QCoro::Task<std::optional<AuthSessionModel>> restoreLocalSession() const;

    // Sessions built from sign-in and registration answers.
    static AuthSessionModel sessionFromData(const Json& dados);

    // Logouts so far: an answer requested before the count moved belongs to a session the
    // user has left, and another service must not save it either.
    static quint64 logoutCount();

private:
    QCoro::Task<AuthSessionModel> signIn(QString endpoint, Json payload, StillWanted wanted) const;
    QCoro::Task<void> commit(const AuthSessionModel& session, quint64 epoch,
                             const StillWanted& wanted) const;

    const ApiService& m_api;
};

}  // namespace corvane
