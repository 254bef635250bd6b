#pragma once
// The first-run flow's state: the profiles step (create, rename, delete and choose the
// profile to continue with, one gateway operation at a time) and the list step (verify an
// M3U link from the client, have the gateway import it, follow the job, retry a failed
// one), then the hand-over of the session. It works on its own copy of the session, which
// each profile operation and the profile selection replace and store.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <optional>

#include "controller/attempt.h"
#include "controller/import_controller.h"
#include "model/auth_session_model.h"
#include "onboarding/onboarding_m3u_probe_service.h"
#include "onboarding/onboarding_profile_service.h"
#include "view/shell/navigator.h"

namespace corvane {

class OnboardingFlowViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs, set by the screen before start().
    Q_PROPERTY(QVariant session READ sessionVariant WRITE setSession NOTIFY changed)
    Q_PROPERTY(bool startAtList READ startAtList WRITE setStartAtList NOTIFY changed)
    Q_PROPERTY(corvane::Navigator* navigator READ navigator WRITE setNavigator NOTIFY changed)
    Q_PROPERTY(QJSValue sessionAcceptedCallback READ sessionAcceptedCallback WRITE
                   setSessionAcceptedCallback NOTIFY changed)
    Q_PROPERTY(QJSValue sessionClearedCallback READ sessionClearedCallback WRITE
                   setSessionClearedCallback NOTIFY changed)

    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(QString stepKey READ stepKey NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

    // Profiles step.
    Q_PROPERTY(QVariantList profiles READ profilesVariant NOTIFY changed)
    Q_PROPERTY(int profileCount READ profileCount NOTIFY changed)
    Q_PROPERTY(int maxProfiles READ maxProfiles NOTIFY changed)
    Q_PROPERTY(int quotaLimit READ quotaLimit NOTIFY changed)
    Q_PROPERTY(bool quotaFull READ quotaFull NOTIFY changed)
    Q_PROPERTY(qreal quotaProgress READ quotaProgress NOTIFY changed)
    Q_PROPERTY(qint64 selectedProfileId READ selectedProfileId NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(qint64 editingProfileId READ editingProfileId NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY changed)
    Q_PROPERTY(bool canSaveProfile READ canSaveProfile NOTIFY changed)
    Q_PROPERTY(QString profileError READ profileErrorText NOTIFY changed)
    Q_PROPERTY(bool hasProfileError READ hasProfileError NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)

    // List step.
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY changed)
    Q_PROPERTY(bool probing READ probing NOTIFY changed)
    Q_PROPERTY(bool hasProbeResult READ hasProbeResult NOTIFY changed)
    Q_PROPERTY(bool probeOk READ probeOk NOTIFY changed)
    Q_PROPERTY(QString probeTitle READ probeTitle NOTIFY changed)
    Q_PROPERTY(QString probeText READ probeText NOTIFY changed)
    Q_PROPERTY(QString listError READ listErrorText NOTIFY changed)
    Q_PROPERTY(bool hasListError READ hasListError NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool importShown READ importShown NOTIFY changed)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
    Q_PROPERTY(bool importBusy READ importBusy NOTIFY changed)
    Q_PROPERTY(QString importError READ importError NOTIFY changed)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY changed)
    Q_PROPERTY(bool jobFailed READ jobFailed NOTIFY changed)
    Q_PROPERTY(bool jobFinished READ jobFinished NOTIFY changed)
    Q_PROPERTY(QString importTitle READ importTitle NOTIFY changed)
    // [{label, value}] of the job's status card.
    Q_PROPERTY(QVariantList importLines READ importLines NOTIFY changed)

public:
    enum class Step { Profiles, List };
    Q_ENUM(Step)

    struct Timings {
        ImportTimings import{};
    };
    // What new flows are built with (tests shorten the job's polling).
    static void setDefaultTimings(Timings timings);

    explicit OnboardingFlowViewState(QObject* parent = nullptr);
    ~OnboardingFlowViewState() override;

    QVariant sessionVariant() const;
    void setSession(const QVariant& session);
    const std::optional<AuthSessionModel>& session() const { return m_session; }
    bool startAtList() const { return m_startAtList; }
    void setStartAtList(bool value);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QJSValue sessionAcceptedCallback() const { return m_sessionAccepted; }
    void setSessionAcceptedCallback(const QJSValue& callback);
    QJSValue sessionClearedCallback() const { return m_sessionCleared; }
    void setSessionClearedCallback(const QJSValue& callback);
    // The probe the list step uses; the app's own unless a test gives another.
    void setProbeService(const OnboardingM3uProbeService* service) { m_probeService = service; }
    ImportController* importController() const { return m_importController; }

    Step step() const { return m_step; }
    QString stepKey() const;
    bool busy() const { return m_busy; }

    QVariantList profilesVariant() const;
    int profileCount() const;
    int maxProfiles() const { return m_maxProfiles; }
    int quotaLimit() const { return std::max(1, m_maxProfiles); }
    bool quotaFull() const { return profileCount() >= m_maxProfiles; }
    qreal quotaProgress() const;
    qint64 selectedProfileId() const { return m_selectedProfile ? m_selectedProfile->id : -1; }
    const std::optional<ProfileModel>& selectedProfile() const { return m_selectedProfile; }
    bool editing() const { return m_editingProfile.has_value(); }
    qint64 editingProfileId() const { return m_editingProfile ? m_editingProfile->id : -1; }
    QString profileName() const { return m_profileName; }
    void setProfileName(const QString& name);
    bool canSaveProfile() const;
    const std::optional<QString>& profileError() const { return m_profileError; }
    QString profileErrorText() const { return m_profileError.value_or(QString()); }
    bool hasProfileError() const { return m_profileError.has_value(); }
    bool confirmingDelete() const { return m_pendingDelete.has_value(); }
    QString deleteQuestion() const;

    QString link() const { return m_link; }
    void setLink(const QString& link);
    bool probing() const { return m_probing; }
    const std::optional<OnboardingM3uProbeResult>& probeResult() const { return m_probeResult; }
    bool hasProbeResult() const { return m_probeResult.has_value(); }
    bool probeOk() const { return m_probeResult && m_probeResult->ok; }
    QString probeTitle() const { return m_probeResult ? m_probeResult->title : QString(); }
    QString probeText() const { return m_probeResult ? probeCardText(*m_probeResult) : QString(); }
    const std::optional<QString>& listError() const { return m_listError; }
    QString listErrorText() const { return m_listError.value_or(QString()); }
    bool hasListError() const { return m_listError.has_value(); }
    bool running() const;
    bool importShown() const;
    bool canVerify() const { return !m_probing && !running(); }
    bool canImport() const { return probeOk() && !running(); }
    bool importBusy() const { return m_importController->busy(); }
    QString importError() const { return m_importController->errorText(); }
    bool hasJob() const { return m_importController->job().has_value(); }
    bool jobFailed() const;
    bool jobFinished() const;
    QString importTitle() const { return m_importController->feedback(); }
    QVariantList importLines() const;

    // Takes the session, chooses its first profile and, at the list step, loads the
    // account's last import. Once.
    Q_INVOKABLE void start();

    Q_INVOKABLE void saveProfile();
    QCoro::Task<void> saveProfileAsync();
    Q_INVOKABLE void selectProfile(qint64 profileId);
    Q_INVOKABLE void editProfile(qint64 profileId);
    // Asks first; answerDelete(true) deletes.
    Q_INVOKABLE void confirmDeleteProfile(qint64 profileId);
    Q_INVOKABLE void answerDelete(bool confirmed);
    QCoro::Task<void> deleteProfile(ProfileModel profile);
    Q_INVOKABLE void continueToList();
    QCoro::Task<void> continueToListAsync();

    Q_INVOKABLE void probeList();
    QCoro::Task<void> probeListAsync();
    Q_INVOKABLE void importList();
    QCoro::Task<void> importListAsync();
    // The retry box: a recovery of the failed job, whatever link the field holds.
    Q_INVOKABLE void retryImport();
    QCoro::Task<void> loadInitialImportStatus();
    Q_INVOKABLE void finishOnboarding();

    // "Sair": the stored session is deleted, then the owner shows its login form, or a bare
    // sign-in form replaces the whole stack.
    Q_INVOKABLE void logout();
    QCoro::Task<void> logoutAsync();

    static QString friendly(const std::exception_ptr& error);
    static QString friendlyStatus(const QString& status);
    static QString probeCardText(const OnboardingM3uProbeResult& result);
    static QVariantList importLinesFor(const ImportJobModel& job);

Q_SIGNALS:
    void changed();

private:
    std::optional<ProfileModel> profileById(qint64 id) const;
    template <typename F>
    void update(F&& change);

    std::optional<AuthSessionModel> m_input;
    std::optional<AuthSessionModel> m_session;
    bool m_startAtList = false;
    bool m_started = false;
    QPointer<Navigator> m_navigator;
    QJSValue m_sessionAccepted;
    QJSValue m_sessionCleared;
    Step m_step = Step::Profiles;
    OnboardingProfileService m_profileService;
    ImportController* m_importController;
    const OnboardingM3uProbeService* m_probeService;
    QString m_profileName;
    QString m_link;
    std::optional<ProfileModel> m_selectedProfile;
    std::optional<ProfileModel> m_editingProfile;
    std::optional<ProfileModel> m_pendingDelete;
    int m_maxProfiles = OnboardingProfileService::kDefaultMaxProfiles;
    bool m_busy = false;
    bool m_probing = false;
    bool m_leaving = false;
    std::optional<OnboardingM3uProbeResult> m_probeResult;
    std::optional<QString> m_profileError;
    // The profile step's actions: its busy flag and error line, for as long as the flow lives.
    BusyActions<OnboardingFlowViewState> m_profileActions{
        this, &OnboardingFlowViewState::m_profileError, nullptr,
        &OnboardingFlowViewState::friendly};
    std::optional<QString> m_listError;
};

}  // namespace corvane
