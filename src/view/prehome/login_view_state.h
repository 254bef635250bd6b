#pragma once
// The sign-in form's state: its own AuthController, the submit rule (one request at a
// time, login trimmed, password as typed) and where a received session and "Criar uma
// conta" go: to the owner's callbacks when it gave them, else along the navigator.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "controller/auth_controller.h"
#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class LoginViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::AuthController* controller READ controller CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // A message given by the owner (the gate), shown until the first attempt starts.
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY changed)
    // Where the screen stands; a bare screen routes along it.
    Q_PROPERTY(
        corvane::Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The owner's function(session), or none: then the screen routes the session itself.
    Q_PROPERTY(QJSValue sessionAcceptedCallback READ sessionAcceptedCallback WRITE
                   setSessionAcceptedCallback NOTIFY changed)
    // The owner's function() that shows its registration form, or none: then it is pushed.
    Q_PROPERTY(QJSValue showRegisterCallback READ showRegisterCallback WRITE setShowRegisterCallback
                   NOTIFY changed)

public:
    explicit LoginViewState(QObject* parent = nullptr);
    explicit LoginViewState(AuthController::Timing timing, QObject* parent = nullptr);

    AuthController* controller() const { return m_controller; }
    bool loading() const;
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }
    QString notice() const { return m_notice; }
    void setNotice(const QString& notice);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QJSValue sessionAcceptedCallback() const { return m_sessionAccepted; }
    void setSessionAcceptedCallback(const QJSValue& callback);
    QJSValue showRegisterCallback() const { return m_showRegister; }
    void setShowRegisterCallback(const QJSValue& callback);

    // Ignored while a sign-in runs.
    Q_INVOKABLE void submit(const QString& login, const QString& password);
    QCoro::Task<void> login(QString login, QString password);
    // "Criar uma conta": the owner's registration form, or the form pushed on the navigator.
    Q_INVOKABLE void createAccount();

Q_SIGNALS:
    void changed();
    void navigatorChanged();

private:
    // A session from a sign-in: to the owner; bare, a guest to the onboarding flow and a
    // full session to the profile selection, in place of this screen.
    void routeSession(const AuthSessionModel& session);

    AuthController* m_controller;
    QString m_notice;
    QPointer<Navigator> m_navigator;
    QJSValue m_sessionAccepted;
    QJSValue m_showRegister;
};

}  // namespace corvane
