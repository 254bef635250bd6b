#pragma once
// The sign-in form's state: its own AuthController, the submit rule (one request at a
// time, login trimmed, password as typed) and where a received session goes.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include "controller/auth_controller.h"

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
    // Whether the screen was given an onSessionAccepted callback.
    Q_PROPERTY(bool hasAcceptor READ hasAcceptor WRITE setHasAcceptor NOTIFY changed)

public:
    explicit LoginViewState(QObject* parent = nullptr);
    explicit LoginViewState(AuthController::Timing timing, QObject* parent = nullptr);

    AuthController* controller() const { return m_controller; }
    bool loading() const;
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }
    QString notice() const { return m_notice; }
    void setNotice(const QString& notice);
    bool hasAcceptor() const { return m_hasAcceptor; }
    void setHasAcceptor(bool has);

    // Ignored while a sign-in runs.
    Q_INVOKABLE void submit(const QString& login, const QString& password);
    QCoro::Task<void> login(QString login, QString password);

Q_SIGNALS:
    void changed();
    // Exactly one of these follows a sign-in that gave a session.
    void sessionAccepted(const QVariant& session);
    void openOnboarding(const QVariant& session);
    void openProfileSelection(const QVariant& session);

private:
    AuthController* m_controller;
    QString m_notice;
    bool m_hasAcceptor = false;
};

}  // namespace corvane
