#pragma once
// The profile picker's state: its own AuthController holding the screen's session, the
// cards to show, and the selection (one at a time) with where its session goes: to the
// owner's callback when it gave one, else along the navigator.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "controller/auth_controller.h"
#include "model/profile_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class ProfileSelectionViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::AuthController* controller READ controller CONSTANT)
    // The screen's session; setting it puts it in the controller.
    Q_PROPERTY(QVariant session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(QString accountLogin READ accountLogin NOTIFY changed)
    // One map per profile, in list order: id, name, avatarUrl ("" when none or not http(s)).
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // Where the screen stands; a bare screen routes along it.
    Q_PROPERTY(
        corvane::Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The owner's function(session), or none: then the screen routes the session itself.
    Q_PROPERTY(QJSValue sessionAcceptedCallback READ sessionAcceptedCallback WRITE
                   setSessionAcceptedCallback NOTIFY changed)

public:
    explicit ProfileSelectionViewState(QObject* parent = nullptr);
    explicit ProfileSelectionViewState(AuthController::Timing timing, QObject* parent = nullptr);

    AuthController* controller() const { return m_controller; }
    QVariant session() const;
    void setSession(const QVariant& session);
    void setSession(const AuthSessionModel& session);
    QString accountLogin() const;
    QVariantList profiles() const;
    bool loading() const;
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QJSValue sessionAcceptedCallback() const { return m_sessionAccepted; }
    void setSessionAcceptedCallback(const QJSValue& callback);

    // Selects the profile at index of the session's list; ignored while a selection runs.
    Q_INVOKABLE void select(int index);
    QCoro::Task<void> selectProfile(ProfileModel profile);

    // Only http and https pictures are fetched, and only through the image cache.
    static QString safeAvatarUrl(const QString& url);

Q_SIGNALS:
    void changed();
    void navigatorChanged();

private:
    AuthController* m_controller;
    QPointer<Navigator> m_navigator;
    QJSValue m_sessionAccepted;
};

}  // namespace corvane
