#pragma once
// The registration form's state: its own AuthController, the submit rule (one request at
// a time; e-mail, login and name trimmed; passwords as typed) and where a new session goes.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include "controller/auth_controller.h"

namespace corvane {

class RegisterViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::AuthController* controller READ controller CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // Whether the screen was given an onSessionAccepted callback.
    Q_PROPERTY(bool hasAcceptor READ hasAcceptor WRITE setHasAcceptor NOTIFY changed)

public:
    explicit RegisterViewState(QObject* parent = nullptr);
    explicit RegisterViewState(AuthController::Timing timing, QObject* parent = nullptr);

    AuthController* controller() const { return m_controller; }
    bool loading() const;
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }
    bool hasAcceptor() const { return m_hasAcceptor; }
    void setHasAcceptor(bool has);

    // Ignored while a registration runs.
    Q_INVOKABLE void submit(const QString& name, const QString& email, const QString& login,
                            const QString& password, const QString& passwordConfirm);
    QCoro::Task<void> registerAccount(QString name, QString email, QString login, QString password,
                                      QString passwordConfirm);

Q_SIGNALS:
    void changed();
    // One of these follows a registration that gave a session.
    void sessionAccepted(const QVariant& session);
    void openOnboarding(const QVariant& session);

private:
    AuthController* m_controller;
    bool m_hasAcceptor = false;
};

}  // namespace corvane
