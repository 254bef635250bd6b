#pragma once
// The import overlay the home screen hosts over its page: the manual one, opened from the
// account menu, or the onboarding recovery one, opened by itself 4 s after the screen
// starts (and after the manual one closes) when the gateway reports a pending onboarding
// import. A hidden running recovery is watched every 3 s until it ends; a finished one
// comes back. When the recovery's catalogue is ready the profile is selected again and a
// new home screen takes this one's place (the owner does that on replaceHomeRequested).
// HomeViewState owns one; tests drive it as the overlay would.

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/import_job_model.h"
#include "service/gateway/import_service.h"
#include "view/home/home_timings.h"

namespace corvane {

class HomeImportRecovery : public QObject {
    Q_OBJECT

public:
    enum class Overlay { None, Manual, Recovery };

    static constexpr const char* kRefreshFailedMessage =
        "Nao foi possivel recarregar o catalogo agora.";

    explicit HomeImportRecovery(HomeTimings timings, QObject* parent = nullptr);
    ~HomeImportRecovery() override;

    void setSession(const AuthSessionModel& session) { m_session = session; }
    const AuthSessionModel& session() const { return m_session; }

    // The screen's set-up: the first delayed check.
    void start();
    // The screen goes: both timers stop and nothing that is under way changes anything.
    void dispose();

    // What the screen shows: the manual overlay wins over the recovery one.
    Overlay overlay() const;
    const std::optional<ImportJobModel>& recoveryJob() const { return m_onboardingRecoveryJob; }
    bool dismissed() const { return m_recoveryOverlayDismissed; }
    bool refreshing() const { return m_refreshingAfterRecovery; }
    bool manualVisible() const { return m_manualImportVisible; }
    std::optional<qint64> hiddenJobId() const { return m_hiddenRecoveryJobId; }
    bool checkScheduled() const { return m_recoveryCheckTimer.isActive(); }
    bool watching() const { return m_hiddenRecoveryTimer.isActive(); }

    // The account menu's "Importar M3U".
    void showManualImportOverlay();
    // The manual overlay's onHide.
    void hideManualImportOverlay();
    // The recovery overlay's onJobChanged: only onboarding jobs replace the shown one.
    void updateOnboardingRecoveryJob(const ImportJobModel& job);
    // The recovery overlay's onHide.
    void hideImportRecoveryOverlay();
    // The recovery overlay's onRecoveryFinished: once per arming.
    void refreshHomeAfterOnboardingRecoveryFinished();

Q_SIGNALS:
    void changed();
    // The end of a recovery: the search field is emptied, the page goes back to its top
    // with the category strip unpinned, then a new home for session replaces this one.
    void clearSearchRequested();
    void resetScrollRequested();
    void replaceHomeRequested(const AuthSessionModel& session);
    // The profile could not be selected again: the overlay is gone, the message is shown
    // and the listing is loaded again.
    void refreshFailed(const QString& message);

private:
    bool mounted() const { return !m_disposed; }
    void scheduleImportRecoveryCheck();
    QCoro::Task<void> checkPendingOnboardingRecovery();
    void startHiddenImportRecoveryMonitor();
    QCoro::Task<void> checkHiddenOnboardingRecoveryCompletion();
    QCoro::Task<void> refreshAfterRecovery();

    HomeTimings m_timings;
    AuthSessionModel m_session;
    ImportService m_importService;
    QTimer m_recoveryCheckTimer;
    QTimer m_hiddenRecoveryTimer;
    std::optional<ImportJobModel> m_onboardingRecoveryJob;
    std::optional<qint64> m_hiddenRecoveryJobId;
    bool m_recoveryOverlayDismissed = false;
    bool m_refreshingAfterRecovery = false;
    bool m_manualImportVisible = false;
    bool m_disposed = false;
};

}  // namespace corvane
