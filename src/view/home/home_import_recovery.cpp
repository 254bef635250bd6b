#include "view/home/home_import_recovery.h"

#include <exception>

#include "service/gateway/auth_service.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

HomeImportRecovery::HomeImportRecovery(HomeTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    m_recoveryCheckTimer.setSingleShot(true);
    m_recoveryCheckTimer.setInterval(m_timings.recoveryCheckDelay);
    connect(&m_recoveryCheckTimer, &QTimer::timeout, this,
            [this] { checkPendingOnboardingRecovery(); });
    m_hiddenRecoveryTimer.setInterval(m_timings.hiddenRecoveryInterval);
    // Each tick asks on its own; a slow answer does not hold back the next one.
    connect(&m_hiddenRecoveryTimer, &QTimer::timeout, this,
            [this] { checkHiddenOnboardingRecoveryCompletion(); });
}

HomeImportRecovery::~HomeImportRecovery() {
    dispose();
}

void HomeImportRecovery::start() {
    if (mounted()) {
        scheduleImportRecoveryCheck();
    }
}

void HomeImportRecovery::dispose() {
    m_disposed = true;
    m_recoveryCheckTimer.stop();
    m_hiddenRecoveryTimer.stop();
}

HomeImportRecovery::Overlay HomeImportRecovery::overlay() const {
    if (m_manualImportVisible) {
        return Overlay::Manual;
    }
    return m_onboardingRecoveryJob ? Overlay::Recovery : Overlay::None;
}

void HomeImportRecovery::scheduleImportRecoveryCheck() {
    m_recoveryCheckTimer.stop();
    m_recoveryCheckTimer.start();
}

QCoro::Task<void> HomeImportRecovery::checkPendingOnboardingRecovery() {
    auto alive = guard(this);
    if (m_recoveryOverlayDismissed || !mounted() || m_manualImportVisible) {
        co_return;
    }
    const QString token = m_session.accessToken;
    std::optional<ImportJobModel> job;
    try {
        // The call's own copy of the client: this object may go while it waits.
        const ImportService service = m_importService;
        std::optional<ImportJobModel> answer = co_await service.pendingOnboardingRecovery(token);
        job = answer;
    } catch (const std::exception& e) {
        // No message and no retry: the next check is the next schedule.
        qCDebug(lcUiState).noquote() << "[HomeView] pending import check failed:" << e.what();
        co_return;
    }
    if (!alive || !mounted() || m_recoveryOverlayDismissed || !job) {
        co_return;
    }
    m_refreshingAfterRecovery = false;
    m_onboardingRecoveryJob = job;
    Q_EMIT changed();
}

void HomeImportRecovery::showManualImportOverlay() {
    if (!mounted()) {
        return;
    }
    m_manualImportVisible = true;
    m_onboardingRecoveryJob.reset();
    Q_EMIT changed();
}

void HomeImportRecovery::hideManualImportOverlay() {
    if (!mounted()) {
        return;
    }
    m_manualImportVisible = false;
    Q_EMIT changed();
    // A pending onboarding recovery may come back 4 s later, unless one was hidden before.
    scheduleImportRecoveryCheck();
}

void HomeImportRecovery::updateOnboardingRecoveryJob(const ImportJobModel& job) {
    // The overlay reports the job it was given while its slot is still making it: the
    // same job again changes nothing, and a notification would re-enter that slot.
    if (!mounted() || !job.isOnboardingJob() || m_onboardingRecoveryJob == job) {
        return;
    }
    m_onboardingRecoveryJob = job;
    Q_EMIT changed();
}

void HomeImportRecovery::hideImportRecoveryOverlay() {
    if (!mounted()) {
        return;
    }
    const std::optional<ImportJobModel> job = m_onboardingRecoveryJob;
    m_recoveryOverlayDismissed = true;
    m_onboardingRecoveryJob.reset();
    Q_EMIT changed();
    if (job && job->isRunning()) {
        m_hiddenRecoveryJobId = job->id;
        startHiddenImportRecoveryMonitor();
    }
}

void HomeImportRecovery::startHiddenImportRecoveryMonitor() {
    m_hiddenRecoveryTimer.stop();
    m_hiddenRecoveryTimer.start();
}

QCoro::Task<void> HomeImportRecovery::checkHiddenOnboardingRecoveryCompletion() {
    auto alive = guard(this);
    if (!mounted() || !m_hiddenRecoveryJobId) {
        m_hiddenRecoveryTimer.stop();
        co_return;
    }
    const qint64 jobId = *m_hiddenRecoveryJobId;
    const QString token = m_session.accessToken;
    std::optional<ImportJobModel> job;
    try {
        const ImportService service = m_importService;
        std::optional<ImportJobModel> answer = co_await service.status(token, jobId);
        job = answer;
    } catch (const std::exception& e) {
        qCDebug(lcUiState).noquote() << "[HomeView] hidden import status failed:" << e.what();
        co_return;
    }
    // The first answer that ends the job ends the watch; later ones find it ended.
    if (!alive || !mounted() || !job || m_hiddenRecoveryJobId != jobId) {
        co_return;
    }
    if (job->isFinished()) {
        m_hiddenRecoveryTimer.stop();
        m_hiddenRecoveryJobId.reset();
        m_recoveryOverlayDismissed = false;
        m_onboardingRecoveryJob = job;
        Q_EMIT changed();
    } else if (job->isFailed()) {
        m_hiddenRecoveryTimer.stop();
        m_hiddenRecoveryJobId.reset();
    }
}

void HomeImportRecovery::refreshHomeAfterOnboardingRecoveryFinished() {
    if (m_refreshingAfterRecovery || !mounted()) {
        return;
    }
    m_refreshingAfterRecovery = true;
    refreshAfterRecovery();
}

QCoro::Task<void> HomeImportRecovery::refreshAfterRecovery() {
    auto alive = guard(this);
    Q_EMIT clearSearchRequested();
    if (!alive || !mounted()) {
        co_return;
    }
    Q_EMIT resetScrollRequested();
    if (!alive || !mounted()) {
        co_return;
    }
    AuthSessionModel next = m_session;
    if (m_session.selectedProfile) {
        // Selected again on the gateway: the new session is stored and the player's
        // per-profile state refreshed.
        const AuthService auth;
        const ProfileModel profile = *m_session.selectedProfile;
        try {
            AuthSessionModel selected = co_await auth.selectProfile(profile);
            next = selected;
        } catch (const std::exception& e) {
            qCDebug(lcUiState).noquote()
                << "[HomeView] profile not selected again after the import:" << e.what();
            if (!alive || !mounted()) {
                co_return;
            }
            // The overlay goes as a hide would take it, and the finish may come again
            // from a later recovery.
            m_refreshingAfterRecovery = false;
            hideImportRecoveryOverlay();
            Q_EMIT refreshFailed(QString::fromUtf8(kRefreshFailedMessage));
            co_return;
        }
    }
    if (!alive || !mounted()) {
        co_return;
    }
    Q_EMIT replaceHomeRequested(next);
}

}  // namespace corvane
