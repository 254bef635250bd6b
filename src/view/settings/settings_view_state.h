#pragma once
// The account settings page's logic: the account load, the identity with its e-mail
// validation code and countdown, the password, and the profiles with their editor and
// avatar choice. Every action has its own busy flag and sets the one feedback line.
// SettingsView.qml lays out, binds and forwards input; no field text is ever logged.
// Once the page is closed (dispose, or the object gone) nothing that finishes later
// changes the page; an identity or e-mail change that the gateway accepted is still
// stored, unless the user logged out meanwhile.

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/attempt.h"
#include "model/auth_session_model.h"
#include "service/gateway/account_settings_service.h"
#include "view/shell/navigator.h"

namespace corvane {

struct SettingsTimings {
    // One second of the e-mail code's countdown.
    std::chrono::milliseconds codeTick{1000};
};

class SettingsViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QJSValue sessionCallback READ sessionCallback WRITE setSessionCallback NOTIFY
                   sessionCallbackChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
    // "loading", "error" or "loaded"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
    Q_PROPERTY(bool hasFeedback READ hasFeedback NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

    Q_PROPERTY(QString ownerName READ ownerName WRITE setOwnerName NOTIFY fieldsChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailCode READ emailCode WRITE setEmailCode NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY fieldsChanged)

    Q_PROPERTY(bool emailVerified READ emailVerified NOTIFY changed)
    Q_PROPERTY(bool emailCodeSent READ emailCodeSent NOTIFY changed)
    Q_PROPERTY(int emailCodeSecondsLeft READ emailCodeSecondsLeft NOTIFY countdownChanged)
    Q_PROPERTY(bool emailCodeExpired READ emailCodeExpired NOTIFY countdownChanged)
    Q_PROPERTY(QString emailCodeCountdownText READ emailCodeCountdownText NOTIFY countdownChanged)
    Q_PROPERTY(double emailCodeProgress READ emailCodeProgress NOTIFY countdownChanged)
    Q_PROPERTY(bool savingIdentity READ savingIdentity NOTIFY changed)
    Q_PROPERTY(bool sendingEmailCode READ sendingEmailCode NOTIFY changed)
    Q_PROPERTY(bool confirmingEmailCode READ confirmingEmailCode NOTIFY changed)
    Q_PROPERTY(bool changingPassword READ changingPassword NOTIFY changed)

    // One map per listed profile: id, name, avatarUrl (checked, "" for none), current.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(QString profileCountText READ profileCountText NOTIFY changed)
    Q_PROPERTY(bool profileLimitReached READ profileLimitReached NOTIFY changed)
    Q_PROPERTY(bool addProfileEnabled READ addProfileEnabled NOTIFY changed)
    Q_PROPERTY(bool savingProfile READ savingProfile NOTIFY changed)
    Q_PROPERTY(bool selectingProfile READ selectingProfile NOTIFY changed)
    // Profile actions take input: no save, delete or selection runs.
    Q_PROPERTY(bool profileActionsEnabled READ profileActionsEnabled NOTIFY changed)
    Q_PROPERTY(bool profileEditorOpen READ profileEditorOpen NOTIFY changed)
    Q_PROPERTY(bool editingProfile READ editingProfile NOTIFY changed)
    Q_PROPERTY(QStringList avatarOptions READ avatarOptions NOTIFY avatarOptionsChanged)
    Q_PROPERTY(QString selectedAvatarUrl READ selectedAvatarUrl NOTIFY changed)

public:
    enum Tab { IdentityTab = 0, ProfilesTab = 1, PasswordTab = 2 };
    Q_ENUM(Tab)

    static constexpr int kCodeSeconds = 900;
    static constexpr int kCodeDigits = 6;

    explicit SettingsViewState(QObject* parent = nullptr);
    explicit SettingsViewState(SettingsTimings timings, QObject* parent = nullptr);
    ~SettingsViewState() override;

    // Tests shorten the countdown's second on a page QML has built.
    void setTimings(SettingsTimings timings);

    // The page's session: taken once, at the first call; later calls change nothing.
    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    void setSession(const AuthSessionModel& session);
    const AuthSessionModel& session() const { return m_session; }
    QJSValue sessionCallback() const { return m_sessionCallback; }
    void setSessionCallback(const QJSValue& callback);
    // Tests hear the profile changes here (called as well as the QML callback).
    void setSessionListener(std::function<void(const AuthSessionModel&)> listener) {
        m_sessionListener = std::move(listener);
    }
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);

    int tab() const { return m_tab; }
    void setTab(int tab);
    QString phase() const;
    QString loadError() const { return m_loadError.value_or(QString()); }
    QString feedback() const { return m_feedback.value_or(QString()); }
    bool hasFeedback() const { return m_feedback.has_value(); }
    static QString versionText();
    const std::optional<AccountSettingsModel>& result() const { return m_result; }
    int maxProfiles() const { return m_maxProfiles; }

    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& text);
    QString login() const { return m_login; }
    void setLogin(const QString& text);
    QString email() const { return m_email; }
    void setEmail(const QString& text);
    QString emailCode() const { return m_emailCode; }
    // Keeps the digits only, at most six.
    void setEmailCode(const QString& text);
    QString currentPassword() const { return m_currentPassword; }
    void setCurrentPassword(const QString& text);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& text);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString& text);
    QString profileName() const { return m_profileName; }
    void setProfileName(const QString& text);

    bool emailVerified() const { return m_result && m_result->account.emailVerified; }
    bool emailCodeSent() const { return m_emailCodeSent; }
    int emailCodeSecondsLeft() const { return m_emailCodeSecondsLeft; }
    bool emailCodeExpired() const { return m_emailCodeSecondsLeft < 1; }
    QString emailCodeCountdownText() const;
    double emailCodeProgress() const;
    bool emailCodeTimerRunning() const { return m_emailCodeTimer.isActive(); }
    bool savingIdentity() const { return m_savingIdentity; }
    bool sendingEmailCode() const { return m_sendingEmailCode; }
    bool confirmingEmailCode() const { return m_confirmingEmailCode; }
    bool changingPassword() const { return m_changingPassword; }

    QVariantList profiles() const;
    QString profileCountText() const;
    bool profileLimitReached() const;
    bool addProfileEnabled() const;
    bool savingProfile() const { return m_savingProfile; }
    bool selectingProfile() const { return m_selectingProfile; }
    bool profileActionsEnabled() const { return !m_savingProfile && !m_selectingProfile; }
    bool profileEditorOpen() const { return m_profileEditorOpen; }
    bool editingProfile() const { return m_editingProfile.has_value(); }
    const std::optional<ProfileModel>& editedProfile() const { return m_editingProfile; }
    int avatarShuffle() const { return m_avatarShuffle; }
    QStringList avatarOptions() const;
    QString selectedAvatarUrl() const { return m_selectedAvatarUrl.value_or(QString()); }
    bool closed() const { return m_disposed; }
    // Selections whose answer has not come back yet, also after the page closed.
    int selectionsRunning() const { return m_selectionsRunning; }

    // Runs the first load (once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void saveIdentity();
    Q_INVOKABLE void sendEmailValidationCode();
    Q_INVOKABLE void confirmEmailValidationCode();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void startCreateProfile();
    Q_INVOKABLE void startEditProfile(const QVariant& profileId);
    Q_INVOKABLE void cancelProfileEdit();
    Q_INVOKABLE void shuffleProfileAvatars();
    Q_INVOKABLE void selectProfileAvatar(const QString& url);
    Q_INVOKABLE void saveProfile();
    // Asks for the delete dialog (deleteConfirmationRequested); nothing while busy.
    Q_INVOKABLE void confirmDeleteProfile(const QVariant& profileId);
    // The dialog's "Excluir".
    Q_INVOKABLE void deleteProfile(const QVariant& profileId);
    Q_INVOKABLE void selectProfile(const QVariant& profileId);
    // The page closes: the countdown stops and nothing that finishes later is shown.
    Q_INVOKABLE void dispose();

    // The same operations as tasks, for tests.
    QCoro::Task<void> load();
    QCoro::Task<void> saveIdentityAsync();
    QCoro::Task<void> sendEmailValidationCodeAsync();
    QCoro::Task<void> confirmEmailValidationCodeAsync();
    QCoro::Task<void> changePasswordAsync();
    QCoro::Task<void> saveProfileAsync();
    QCoro::Task<void> deleteProfileAsync(ProfileModel profile);
    QCoro::Task<void> selectProfileAsync(ProfileModel profile);

Q_SIGNALS:
    void sessionChanged();
    void sessionCallbackChanged();
    void navigatorChanged();
    void changed();
    void fieldsChanged();
    void countdownChanged();
    void avatarOptionsChanged();
    void deleteConfirmationRequested(qint64 profileId, const QString& message);

private:
    void setFeedback(std::optional<QString> text);
    // Sets a text field; false when it held that text already.
    bool setField(QString& field, const QString& text);
    void startEmailCodeCountdown();
    void onEmailCodeTick();
    void resetEmailCode();
    void applyAccount(const AuthSessionModel& session);
    std::optional<ProfileModel> listedProfile(const QVariant& profileId) const;
    static std::optional<ProfileModel> profileById(const QList<ProfileModel>& profiles,
                                                   std::optional<qint64> id);
    QCoro::Task<void> applyProfileMutation(ProfileMutationResult answer, QString successText);
    QCoro::Task<void> storeAccount(AccountModel account, quint64 logouts);
    QCoro::Task<void> storeAccountChange(QCoro::Task<AccountModel> change, quint64 logouts);
    QCoro::Task<void> storeProfileChange(QCoro::Task<ProfileMutationResult> change,
                                         QString successText, quint64 logouts);
    void notifySessionChanged();
    QString firstAvatarOption() const;

    SettingsTimings m_timings;
    AccountSettingsService m_service;
    AuthSessionModel m_session;
    bool m_sessionTaken = false;
    QJSValue m_sessionCallback;
    std::function<void(const AuthSessionModel&)> m_sessionListener;
    QPointer<Navigator> m_navigator;
    bool m_started = false;
    bool m_disposed = false;

    int m_tab = IdentityTab;
    // The load the body shows: the newest one only.
    quint64 m_loadGeneration = 0;
    bool m_loadPending = false;
    std::optional<AccountSettingsModel> m_result;
    std::optional<QString> m_loadError;
    std::optional<QString> m_feedback;
    BusyActions<SettingsViewState> m_actions{this, &SettingsViewState::m_feedback,
                                             &SettingsViewState::m_disposed};
    int m_maxProfiles = 5;

    QString m_ownerName;
    QString m_login;
    QString m_email;
    QString m_emailCode;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmPassword;
    QString m_profileName;

    bool m_savingIdentity = false;
    bool m_sendingEmailCode = false;
    bool m_confirmingEmailCode = false;
    bool m_changingPassword = false;
    bool m_savingProfile = false;
    bool m_selectingProfile = false;
    int m_selectionsRunning = 0;

    bool m_emailCodeSent = false;
    int m_emailCodeSecondsLeft = 0;
    QTimer m_emailCodeTimer;

    std::optional<ProfileModel> m_editingProfile;
    bool m_profileEditorOpen = false;
    std::optional<QString> m_selectedAvatarUrl;
    int m_avatarShuffle = 0;
};

}  // namespace corvane
