#pragma once
// The registration form's state: its own AuthController, the submit rule (one request at
// a time; e-mail, login and name trimmed; passwords as typed) and where a new session and
// "Ja tenho conta" go: to the owner's callbacks when it gave them, else along the navigator.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include "controller/auth_controller.h"
#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class RegisterViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::AuthController* controller READ controller CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // Where the screen stands; a bare screen routes along it.
    Q_PROPERTY(
        corvane::Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The screen's own item: when it is the navigator's pushed top route, the screen closes
    // itself after handing its session to the owner.
    Q_PROPERTY(QQuickItem* routeItem READ routeItem WRITE setRouteItem NOTIFY navigatorChanged)
    // The owner's function(session), or none: then the screen routes the session itself.
    Q_PROPERTY(QJSValue sessionAcceptedCallback READ sessionAcceptedCallback WRITE
                   setSessionAcceptedCallback NOTIFY changed)
    // The owner's function() that shows its sign-in form, or none: then the screen is popped.
    Q_PROPERTY(
        QJSValue showLoginCallback READ showLoginCallback WRITE setShowLoginCallback NOTIFY changed)

public:
    explicit RegisterViewState(QObject* parent = nullptr);
    explicit RegisterViewState(AuthController::Timing timing, QObject* parent = nullptr);

    AuthController* controller() const { return m_controller; }
    bool loading() const;
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QQuickItem* routeItem() const { return m_routeItem; }
    void setRouteItem(QQuickItem* item);
    QJSValue sessionAcceptedCallback() const { return m_sessionAccepted; }
    void setSessionAcceptedCallback(const QJSValue& callback);
    QJSValue showLoginCallback() const { return m_showLogin; }
    void setShowLoginCallback(const QJSValue& callback);

    // Ignored while a registration runs.
    Q_INVOKABLE void submit(const QString& name, const QString& email, const QString& login,
                            const QString& password, const QString& passwordConfirm);
    QCoro::Task<void> registerAccount(QString name, QString email, QString login, QString password,
                                      QString passwordConfirm);
    // "Ja tenho conta": the owner's sign-in form, or back to the form beneath.
    Q_INVOKABLE void backToLogin();

Q_SIGNALS:
    void changed();
    void navigatorChanged();

private:
    // A session from a registration: to the owner (then a pushed form closes itself); bare,
    // to the onboarding flow in place of this screen.
    void routeSession(const AuthSessionModel& session);

    AuthController* m_controller;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_routeItem;
    QJSValue m_sessionAccepted;
    QJSValue m_showLogin;
};

}  // namespace corvane
