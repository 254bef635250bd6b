#pragma once
// The sign-in state of one screen (or the session gate): a loading flag, an error text
// and the session the last successful operation obtained. None of its operations fails
// towards its caller; results are in the properties.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "service/gateway/auth_service.h"

namespace corvane {

class AuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)

public:
    struct Timing {
        std::chrono::milliseconds refreshLimit{12000};
        std::chrono::milliseconds restoreLimit{4000};
    };

    explicit AuthController(QObject* parent = nullptr);
    AuthController(Timing timing, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<AuthSessionModel>& session() const { return m_session; }
    bool hasSession() const { return m_session.has_value(); }
    void setSession(std::optional<AuthSessionModel> session);
    const AuthService& service() const { return m_service; }

    QCoro::Task<void> login(QString login, QString password);
    QCoro::Task<void> registerAccount(AuthService::Registration registration);
    QCoro::Task<void> selectProfile(ProfileModel profile);
    QCoro::Task<void> validateSelectedProfile();
    QCoro::Task<void> refreshSessionToken();
    QCoro::Task<void> restoreLocalSession();

    // Fire-and-forget forms for QML.
    Q_INVOKABLE void submitLogin(const QString& login, const QString& password);
    Q_INVOKABLE void submitRegistration(const QString& email, const QString& login,
                                        const QString& ownerName, const QString& password,
                                        const QString& passwordConfirm);

Q_SIGNALS:
    void changed();

private:
    // The common pattern of the session-producing operations: start() takes a new
    // generation and reports loading; settle() waits for the operation and keeps its
    // outcome unless a newer operation started meanwhile. When the operation runs out of
    // its time limit, *expired is set: a late refresh answer is then judged by the
    // stored session alone.
    quint64 start();
    QCoro::Task<void> settle(quint64 generation, QCoro::Task<AuthSessionModel> operation,
                             std::shared_ptr<bool> expired = nullptr);
    AuthService::StillWanted stillWanted(quint64 generation);
    void begin();
    void end();
    // The refresh itself, which runs on past the controller's limit and its life: it
    // owns a copy of the service.
    static QCoro::Task<AuthSessionModel> refreshing(QPointer<AuthController> self,
                                                    AuthService service, AuthSessionModel current,
                                                    AuthService::StillWanted wanted,
                                                    std::shared_ptr<bool> expired);

    AuthService m_service;
    Timing m_timing;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<AuthSessionModel> m_session;
    // Each operation takes a new generation; an answer for an older one is dropped.
    quint64 m_generation = 0;
};

}  // namespace corvane
