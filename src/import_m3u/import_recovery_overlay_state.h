/*
 * Declares the state object that QML binds to, together with its modes and timings. Nearly all
 * properties share the signal changed(), so one emission makes QML read every derived value again;
 * only the link text has its own signal, because it changes with typing. The owner sets session,
 * mode and job, calls start(), then firstFrameShown(), and at last end(). The flags at the bottom
 * record how far this has gone, and the overlay's single life depends on them not being reset.
 */
#pragma once
// The import overlay's logic: its ImportController, the link text, the 10-second
// countdown before the automatic recovery (once per overlay) and the 5-second catalogue
// preparation after a finished recovery, and which button does what. It never removes
// the overlay: it asks through hideRequested() or recoveryFinishedRequested(), and the
// owner removes it, which ends it (timers stopped, controller disposed, nothing called).
// ImportRecoveryOverlay.qml lays out and forwards input here.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include "controller/import_controller.h"
#include "model/auth_session_model.h"
#include "model/import_job_model.h"

namespace corvane {

namespace ImportOverlayMode {
Q_NAMESPACE
QML_ELEMENT
enum Value { Manual, OnboardingRecovery };
Q_ENUM_NS(Value)
}  // namespace ImportOverlayMode

// Both overlay timers use the same tick, while the controller gets its own timings. Shorter ticks
// speed up the countdown without changing its number of steps.
struct ImportOverlayTimings {
    std::chrono::milliseconds tick{1000};
    ImportTimings controller{};
};

class ImportRecoveryOverlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY changed)
    Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY changed)
    Q_PROPERTY(QVariant job READ givenJobValue WRITE setGivenJob NOTIFY changed)
    Q_PROPERTY(ImportController* controller READ controller CONSTANT)
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY linkTextChanged)
    Q_PROPERTY(QVariant shownJob READ shownJobValue NOTIFY changed)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY changed)
    Q_PROPERTY(bool usesOnboardingVisual READ usesOnboardingVisual NOTIFY changed)
    Q_PROPERTY(bool countdownIsActive READ countdownIsActive NOTIFY changed)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY changed)
    Q_PROPERTY(double countdownProgress READ countdownProgress NOTIFY changed)
    Q_PROPERTY(bool preparingCatalog READ preparingCatalog NOTIFY changed)
    Q_PROPERTY(int preparationSeconds READ preparationSeconds NOTIFY changed)
    Q_PROPERTY(double preparationProgress READ preparationProgress NOTIFY changed)
    Q_PROPERTY(bool jobFinished READ jobFinished NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(bool canHide READ canHide NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString blockedMessage READ blockedMessage NOTIFY changed)
    Q_PROPERTY(bool showsResumeImport READ showsResumeImport NOTIFY changed)
    Q_PROPERTY(QString onboardingButtonText READ onboardingButtonText NOTIFY changed)
    Q_PROPERTY(bool onboardingButtonEnabled READ onboardingButtonEnabled NOTIFY changed)

public:
    // Counted in ticks, which are seconds only with the default tick of 1000 ms.
    static constexpr int kCountdownStart = 10;
    static constexpr int kPreparationStart = 5;

    explicit ImportRecoveryOverlayState(QObject* parent = nullptr);
    // Tests shorten the ticks and the polling.
    explicit ImportRecoveryOverlayState(ImportOverlayTimings timings, QObject* parent = nullptr);
    ~ImportRecoveryOverlayState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    void setSession(const AuthSessionModel& session);
    int modeValue() const { return m_mode; }
    void setModeValue(int mode);
    QVariant givenJobValue() const;
    void setGivenJob(const QVariant& job);
    void setGivenJob(const std::optional<ImportJobModel>& job);
    // Lends the pointer; this object keeps ownership, so it must not be deleted or used after the
    // overlay is gone.
    ImportController* controller() const { return m_controller.get(); }
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString& text);

    bool isOnboardingRecovery() const { return m_mode == ImportOverlayMode::OnboardingRecovery; }
    // The controller's job, else the one handed in.
    std::optional<ImportJobModel> shownJob() const;
    QVariant shownJobValue() const;
    bool hasJob() const { return shownJob().has_value(); }
    bool usesOnboardingVisual() const;
    bool countdownIsActive() const;
    int countdownSeconds() const { return m_countdownSeconds; }
    // Runs from 0 at the start to 1 at the end: with 7 of 10 left it is 0.3. The conversion to
    // double comes before the division, which would otherwise give whole numbers.
    double countdownProgress() const {
        return double(kCountdownStart - m_countdownSeconds) / kCountdownStart;
    }
    bool preparingCatalog() const { return m_preparingCatalog; }
    bool catalogPrepared() const { return m_catalogPrepared; }
    int preparationSeconds() const { return m_preparationSeconds; }
    // The same measure for the preparation: 2 of 5 left gives 0.6. Before a preparation begins it
    // is 0.
    double preparationProgress() const {
        return double(kPreparationStart - m_preparationSeconds) / kPreparationStart;
    }
    bool autoRecoveryStarted() const { return m_autoRecoveryStarted; }
    bool jobFinished() const;
    bool working() const;
    bool allowed() const;
    bool canHide() const;
    // Covers the controller's own busy state only; working() also counts a followed or running
    // job.
    bool busy() const { return m_controller->busy(); }
    QString errorText() const { return m_controller->errorText(); }
    QString blockedMessage() const;
    bool showsResumeImport() const;
    QString onboardingButtonText() const;
    bool onboardingButtonEnabled() const;
    bool shown() const { return m_shown; }

    // The overlay is first shown / its first frame is drawn / it is removed.
    Q_INVOKABLE void start();
    // Comes after start() and is ignored before it, so the owner hears of the given job only once
    // the overlay is on screen.
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void end();

    // Input.
    Q_INVOKABLE void escapePressed();
    Q_INVOKABLE void backToCatalog();
    Q_INVOKABLE void scheduleManualImport();
    Q_INVOKABLE void recoverManualImport();
    // One slot for the onboarding button; the current state decides whether it hides or retries.
    Q_INVOKABLE void onboardingButtonClicked();

Q_SIGNALS:
    void changed();
    void linkTextChanged();
    void hideRequested();
    // Carries the finished job, and is sent in place of hideRequested() once the catalogue is
    // prepared.
    void recoveryFinishedRequested(const QVariant& job);
    // Sent for the given job at the first frame, and in recovery mode whenever the controller's
    // job has visibly changed.
    void jobReported(const QVariant& job);

private:
    // True while the onboarding button must stay disabled to avoid queueing a second job.
    bool buttonHeld() const;
    void onControllerChanged();
    void startCountdown();
    void countdownTick();
    void startAutoRecovery();
    void retryOnboardingRecovery();
    void startCatalogPreparation();
    void preparationTick();
    void requestHide();
    void rebuild();
    // Read anew for each request, so a session set later is used from the next request on.
    QString token() const { return m_session.accessToken; }

    ImportOverlayTimings m_timings;
    AuthSessionModel m_session;
    int m_mode = ImportOverlayMode::Manual;
    // Used as a fallback: it is shown only until the controller has a job of its own.
    std::optional<ImportJobModel> m_givenJob;
    std::unique_ptr<ImportController> m_controller;
    QString m_linkText;
    QTimer m_countdownTimer;
    QTimer m_preparationTimer;
    // Stays at the full value until the timer ticks, and at 0 once the countdown has ended or a
    // retry has cut it short.
    int m_countdownSeconds = kCountdownStart;
    int m_preparationSeconds = kPreparationStart;
    // Set by the automatic recovery and by a retry, and never cleared, so no second countdown
    // applies.
    bool m_autoRecoveryStarted = false;
    // Never true together with m_preparingCatalog: the preparation's last tick clears that one and
    // sets this one.
    bool m_catalogPrepared = false;
    bool m_preparingCatalog = false;
    // Empty until the first report, which makes the first job count as changed whatever its hash.
    std::optional<size_t> m_lastJobSignature;
    // Read together with m_shown: neither set means not started, both set means on screen, and
    // started but not shown means ended.
    bool m_started = false;
    bool m_shown = false;
    bool m_firstFrameSeen = false;
};

}  // namespace corvane
