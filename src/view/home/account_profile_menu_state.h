#pragma once
// The home screen's account menu: opened by hover over its trigger, closed 160 ms after
// the pointer has left both the trigger and the panel, or at once by any action. Its
// actions open the account pages, the manual import, a profile switch and the logout. The
// switch belongs to the menu, not to its panel: it goes on when the panel closes.
// AccountProfileMenu.qml lays out and forwards input here.

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/auth_session_model.h"
#include "service/gateway/auth_service.h"
#include "view/home/home_timings.h"
#include "view/shell/navigator.h"

namespace corvane {

class AccountProfileMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The home screen: a switch replaces the route that holds it.
    Q_PROPERTY(QQuickItem* home READ home WRITE setHome NOTIFY homeChanged)
    // Handed to the settings page, which reports its profile changes through it.
    Q_PROPERTY(QJSValue sessionCallback READ sessionCallback WRITE setSessionCallback NOTIFY
                   sessionCallbackChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool closePending READ closePending NOTIFY openChanged)
    Q_PROPERTY(bool switching READ switching NOTIFY switchingChanged)
    Q_PROPERTY(QVariant switchingProfileId READ switchingProfileIdValue NOTIFY switchingChanged)
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(bool hasSelectedProfile READ hasSelectedProfile NOTIFY sessionChanged)
    Q_PROPERTY(QString topAvatarUrl READ topAvatarUrl NOTIFY sessionChanged)

public:
    explicit AccountProfileMenuState(QObject* parent = nullptr);
    explicit AccountProfileMenuState(HomeTimings timings, QObject* parent = nullptr);
    ~AccountProfileMenuState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    const AuthSessionModel& session() const { return m_session; }
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QQuickItem* home() const { return m_home; }
    void setHome(QQuickItem* home);
    QJSValue sessionCallback() const { return m_sessionCallback; }
    void setSessionCallback(const QJSValue& callback);

    bool isOpen() const { return m_open; }
    bool closePending() const { return m_closeTimer.isActive(); }
    bool switching() const { return m_switchingProfileId.has_value(); }
    std::optional<qint64> switchingProfileId() const { return m_switchingProfileId; }
    QVariant switchingProfileIdValue() const;
    // One map per profile, in the session's order: id, name, avatarUrl (only http or https,
    // made absolute; empty otherwise), selected.
    QVariantList profiles() const;
    bool hasSelectedProfile() const { return m_session.selectedProfile.has_value(); }
    QString topAvatarUrl() const;

    // A profile's picture as the menu loads it: absolute on the gateway's origin, and only
    // for http or https (an image element also opens file: and qrc:); empty otherwise.
    static QString avatarSource(const std::optional<QString>& avatarUrl);

    // Pointer input.
    Q_INVOKABLE void triggerEntered();
    Q_INVOKABLE void triggerExited();
    Q_INVOKABLE void panelEntered();
    Q_INVOKABLE void panelExited();
    // Closes at once (every action calls it first).
    Q_INVOKABLE void close();

    // The actions.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openTrakt();
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void openFavorites();
    Q_INVOKABLE void manualImport();
    Q_INVOKABLE void selectProfile(const QVariant& profileId);
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void sessionChanged();
    void navigatorChanged();
    void homeChanged();
    void sessionCallbackChanged();
    void openChanged();
    void switchingChanged();
    void profilesChanged();
    // "Importar M3U": the home screen shows its manual import overlay.
    void manualImportRequested();

private:
    enum class Page { Trakt, History, Favorites };
    void scheduleClose();
    void setOpen(bool open);
    void setSwitching(std::optional<qint64> id);
    QCoro::Task<void> runSettings(QPointer<Navigator> navigator, QPointer<QQuickItem> home);
    QCoro::Task<void> runPage(Page page, QPointer<Navigator> navigator);
    QCoro::Task<void> runSwitch(ProfileModel profile);
    QCoro::Task<void> runLogout(QPointer<Navigator> navigator);

    HomeTimings m_timings;
    AuthSessionModel m_session;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_home;
    QJSValue m_sessionCallback;
    QTimer m_closeTimer;
    bool m_open = false;
    bool m_triggerHovered = false;
    bool m_panelHovered = false;
    std::optional<qint64> m_switchingProfileId;
};

}  // namespace corvane
