/*
 * Runs the import overlay as a small state machine driven by the controller's signals, two
 * one-tick timers and the user's input. start() links the controller and either begins the
 * countdown or loads the last job; a finished recovery then leads to the catalogue preparation,
 * and end() shuts everything down for good. Most getters are computed afresh from shownJob() and
 * the flags, so each change of a flag is followed by rebuild(), which has QML read them again.
 * Emitting a signal can let the owner end the overlay in the middle of a method, which is why
 * m_shown is tested again and again.
 */
#include "import_m3u/import_recovery_overlay_state.h"

#include <QHash>

#include "import_m3u/import_presentation.h"

namespace corvane {

ImportRecoveryOverlayState::ImportRecoveryOverlayState(QObject* parent)
    : ImportRecoveryOverlayState(ImportOverlayTimings{}, parent) {}

// Only sets up the timers; nothing runs until start(), and the controller's signal is not
// connected before then.
ImportRecoveryOverlayState::ImportRecoveryOverlayState(ImportOverlayTimings timings,
                                                       QObject* parent)
    : QObject(parent),
      m_timings(timings),
      m_controller(std::make_unique<ImportController>(timings.controller)) {
    m_countdownTimer.setInterval(m_timings.tick);
    m_preparationTimer.setInterval(m_timings.tick);
    connect(&m_countdownTimer, &QTimer::timeout, this, &ImportRecoveryOverlayState::countdownTick);
    connect(&m_preparationTimer, &QTimer::timeout, this,
            &ImportRecoveryOverlayState::preparationTick);
}

// Covers an owner that destroys the overlay without calling end(); after an earlier end() this
// does nothing.
ImportRecoveryOverlayState::~ImportRecoveryOverlayState() {
    end();
}

void ImportRecoveryOverlayState::setSession(const QVariant& session) {
    // A value that cannot become a session is ignored and the present session stays.
    if (session.canConvert<AuthSessionModel>()) {
        setSession(session.value<AuthSessionModel>());
    }
}

void ImportRecoveryOverlayState::setSession(const AuthSessionModel& session) {
    m_session = session;
    rebuild();
}

void ImportRecoveryOverlayState::setModeValue(int mode) {
    // Any number other than OnboardingRecovery is stored as Manual, so m_mode holds one of two
    // values.
    m_mode = mode == ImportOverlayMode::OnboardingRecovery ? ImportOverlayMode::OnboardingRecovery
                                                           : ImportOverlayMode::Manual;
    rebuild();
}

QVariant ImportRecoveryOverlayState::givenJobValue() const {
    return m_givenJob ? QVariant::fromValue(*m_givenJob) : QVariant();
}

void ImportRecoveryOverlayState::setGivenJob(const QVariant& job) {
    // Unlike the session, a value that is not a job clears the job handed in.
    setGivenJob(ImportPresentation::jobOf(job));
}

// A new configuration from the owner changes what the derived values read; the start
// steps do not run again.
void ImportRecoveryOverlayState::setGivenJob(const std::optional<ImportJobModel>& job) {
    m_givenJob = job;
    rebuild();
}

void ImportRecoveryOverlayState::setLinkText(const QString& text) {
    // Setting the same text emits nothing, which keeps a two-way binding with the text field from
    // going round.
    if (text == m_linkText) {
        return;
    }
    m_linkText = text;
    Q_EMIT linkTextChanged();
}

std::optional<ImportJobModel> ImportRecoveryOverlayState::shownJob() const {
    const auto job = m_controller->job();
    return job ? job : m_givenJob;
}

QVariant ImportRecoveryOverlayState::shownJobValue() const {
    const auto job = shownJob();
    return job ? QVariant::fromValue(*job) : QVariant();
}

bool ImportRecoveryOverlayState::usesOnboardingVisual() const {
    if (isOnboardingRecovery()) {
        return true;
    }
    const auto job = shownJob();
    // A manual overlay also takes the onboarding look while it shows an unfinished onboarding job,
    // and returns to the manual look once that job finishes.
    return job && job->isOnboardingJob() && !job->isFinished();
}

// Says whether a countdown applies, not whether its timer runs: it is already true before start(),
// which uses it to decide. It needs recovery mode, no recovery begun yet, and either no job or a
// failed one.
bool ImportRecoveryOverlayState::countdownIsActive() const {
    if (!isOnboardingRecovery() || m_autoRecoveryStarted) {
        return false;
    }
    const auto job = shownJob();
    return !job || job->isFailed();
}

bool ImportRecoveryOverlayState::jobFinished() const {
    const auto job = shownJob();
    return job && job->isFinished();
}

// The decision that a queued job is followed even before its first status came: the
// controller's polling counts as work.
bool ImportRecoveryOverlayState::working() const {
    const auto job = shownJob();
    return m_controller->busy() || m_controller->following() || (job && job->isRunning());
}

bool ImportRecoveryOverlayState::allowed() const {
    const auto job = shownJob();
    return !job || job->manualReimportAllowed;
}

bool ImportRecoveryOverlayState::canHide() const {
    // At 0 hiding is already allowed although the countdown still counts as active, since
    // countdownTick() calls rebuild() before the recovery flag is set.
    if (countdownIsActive() && m_countdownSeconds != 0) {
        return false;
    }
    return !m_preparingCatalog;
}

QString ImportRecoveryOverlayState::blockedMessage() const {
    const auto job = shownJob();
    if (allowed() || !job) {
        return QString();
    }
    return import_view::manualReimportBlockedMessage(*job);
}

bool ImportRecoveryOverlayState::showsResumeImport() const {
    const auto job = shownJob();
    return !usesOnboardingVisual() && job && job->isFailed() && job->recoverable;
}

// A job queued here whose first status has not come yet is followed by the controller:
// until it answers, the job shown is the older one handed in, and the button must not
// queue another.
bool ImportRecoveryOverlayState::buttonHeld() const {
    return busy() || (m_controller->following() && !m_controller->job());
}

QString ImportRecoveryOverlayState::onboardingButtonText() const {
    return import_view::onboardingButton(shownJob(), canHide(), buttonHeld(), m_countdownSeconds)
        .text;
}

bool ImportRecoveryOverlayState::onboardingButtonEnabled() const {
    return import_view::onboardingButton(shownJob(), canHide(), buttonHeld(), m_countdownSeconds)
        .enabled;
}

void ImportRecoveryOverlayState::rebuild() {
    // Silent only after end(). Before start() the signal still goes out, so that bindings see the
    // session, mode and job being set.
    if (m_shown || !m_started) {
        Q_EMIT changed();
    }
}

void ImportRecoveryOverlayState::start() {
    if (m_started) {
        return;
    }
    // Set once and never cleared, so the overlay cannot be started again, even after end().
    m_started = true;
    m_shown = true;
    connect(m_controller.get(), &ImportController::changed, this,
            &ImportRecoveryOverlayState::onControllerChanged);
    if (m_givenJob) {
        m_controller->setJobSilently(m_givenJob);
        setLinkText(m_givenJob->sourceUrlText());
    }
    // Either the countdown leads to the recovery or the last job is loaded now, not both. The
    // mode, the job and the session must be set before start(), as later changes do not repeat
    // this choice.
    if (countdownIsActive()) {
        startCountdown();
    } else {
        (void)m_controller->loadLast(token());
    }
    rebuild();
}

void ImportRecoveryOverlayState::firstFrameShown() {
    if (!m_shown || m_firstFrameSeen) {
        return;
    }
    // Limits the first report and the preparation to one run, however many frames call this.
    m_firstFrameSeen = true;
    if (m_givenJob) {
        Q_EMIT jobReported(QVariant::fromValue(*m_givenJob));
    }
    if (isOnboardingRecovery() && m_givenJob && m_givenJob->isFinished()) {
        startCatalogPreparation();
    }
}

void ImportRecoveryOverlayState::end() {
    // Returns only when already ended. An overlay that was never started still goes on, so its
    // controller is disposed and a later start() does nothing.
    if (!m_shown && m_started) {
        return;
    }
    m_shown = false;
    m_started = true;
    m_countdownTimer.stop();
    m_preparationTimer.stop();
    // Disconnected before dispose(), so a change signalled while the controller shuts down does
    // not come back here.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_controller->dispose();
}

void ImportRecoveryOverlayState::onControllerChanged() {
    if (!m_shown) {
        return;
    }
    const auto job = m_controller->job();
    // The job's address fills the field only while it is empty, so text the user has typed is not
    // overwritten.
    if (job && job->sourceUrl && !job->sourceUrl->isEmpty() && m_linkText.isEmpty()) {
        setLinkText(*job->sourceUrl);
    }
    if (isOnboardingRecovery() && job) {
        size_t signature = qHashMulti(0, job->id, job->status, job->importedCount);
        // A change is reported only when id, status or imported count differ: going from 100 to
        // 150 items reports again, a repeated poll does not. The signature starts empty, so the
        // controller's first job is reported even if firstFrameShown() has reported the same one.
        if (signature != m_lastJobSignature) {
            m_lastJobSignature = signature;
            Q_EMIT jobReported(QVariant::fromValue(*job));
        }
    }
    if (!m_shown) {
        return;  // the owner removed the overlay while hearing of the job
    }
    if (isOnboardingRecovery() && !m_catalogPrepared && job && job->isFinished()) {
        startCatalogPreparation();
    }
    rebuild();
}

void ImportRecoveryOverlayState::startCountdown() {
    m_countdownTimer.stop();
    m_countdownTimer.start();
}

void ImportRecoveryOverlayState::countdownTick() {
    if (!m_shown) {
        m_countdownTimer.stop();
        return;
    }
    // From 10, nine ticks count down to 1 and the tenth sets 0 and starts the recovery.
    if (m_countdownSeconds > 1) {
        --m_countdownSeconds;
        rebuild();
        return;
    }
    m_countdownTimer.stop();
    m_countdownSeconds = 0;
    rebuild();
    startAutoRecovery();
}

void ImportRecoveryOverlayState::startAutoRecovery() {
    if (m_autoRecoveryStarted || !m_shown) {
        return;
    }
    // Set before the call, so the automatic recovery runs once and countdownIsActive() turns
    // false.
    m_autoRecoveryStarted = true;
    (void)m_controller->recoverLast(token(),
                                    QString::fromLatin1(ImportJobModel::kOnboardingAutoRecovery));
}

// Started by the user, so it cancels a running countdown and, unlike the automatic one, may run
// again after each failure.
void ImportRecoveryOverlayState::retryOnboardingRecovery() {
    m_countdownTimer.stop();
    m_countdownSeconds = 0;
    m_autoRecoveryStarted = true;
    rebuild();
    (void)m_controller->recoverLast(token(),
                                    QString::fromLatin1(ImportJobModel::kOnboardingAutoRecovery));
}

void ImportRecoveryOverlayState::startCatalogPreparation() {
    // Both firstFrameShown() and onControllerChanged() can get here for the same finished job; the
    // two flags keep the preparation from restarting.
    if (!m_shown || !isOnboardingRecovery() || m_catalogPrepared || m_preparingCatalog) {
        return;
    }
    m_preparationTimer.stop();
    m_preparingCatalog = true;
    m_preparationSeconds = kPreparationStart;
    rebuild();
    m_preparationTimer.start();
}

void ImportRecoveryOverlayState::preparationTick() {
    if (!m_shown) {
        m_preparationTimer.stop();
        return;
    }
    if (m_preparationSeconds > 1) {
        --m_preparationSeconds;
        rebuild();
        return;
    }
    m_preparationTimer.stop();
    m_preparationSeconds = 0;
    // Both flags change before rebuild(), so canHide() and requestHide() see the preparation as
    // done at the same moment.
    m_preparingCatalog = false;
    m_catalogPrepared = true;
    rebuild();
}

void ImportRecoveryOverlayState::requestHide() {
    const auto job = shownJob();
    // Only a finished and prepared recovery hands its job to the owner; other cases just ask to
    // hide.
    if (isOnboardingRecovery() && job && job->isFinished() && !m_preparingCatalog &&
        m_catalogPrepared) {
        Q_EMIT recoveryFinishedRequested(QVariant::fromValue(*job));
        return;
    }
    Q_EMIT hideRequested();
}

void ImportRecoveryOverlayState::escapePressed() {
    if (m_shown && canHide()) {
        requestHide();
    }
}

void ImportRecoveryOverlayState::backToCatalog() {
    // Does not ask canHide(), so this leaves even during the countdown or the preparation.
    if (m_shown) {
        Q_EMIT hideRequested();
    }
}

void ImportRecoveryOverlayState::scheduleManualImport() {
    const QString link = m_linkText.trimmed();
    // A blank link, work in progress or a job that forbids a reimport stops this silently;
    // working() also counts a queued job that is only being followed.
    if (!m_shown || link.isEmpty() || working() || !allowed()) {
        return;
    }
    (void)m_controller->scheduleUrl(token(), QString::fromLatin1(ImportJobModel::kManualReimport),
                                    link);
}

void ImportRecoveryOverlayState::recoverManualImport() {
    if (!m_shown || busy()) {
        return;
    }
    (void)m_controller->recoverLast(token(), QString::fromLatin1(ImportJobModel::kManualRecovery));
}

void ImportRecoveryOverlayState::onboardingButtonClicked() {
    if (!m_shown) {
        return;
    }
    // Computed from the same values as the text and enabled getters, so the click does what the
    // button shows now, and a disabled button is refused here too.
    const auto button =
        import_view::onboardingButton(shownJob(), canHide(), buttonHeld(), m_countdownSeconds);
    if (!button.enabled) {
        return;
    }
    if (button.action == import_view::OnboardingAction::RequestHide) {
        requestHide();
    } else if (button.action == import_view::OnboardingAction::RetryRecovery) {
        retryOnboardingRecovery();
    }
}

}  // namespace corvane
