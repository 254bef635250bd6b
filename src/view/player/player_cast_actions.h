#pragma once
// The player's casting: the cast panel and its scan for receivers, a cast of the current
// stream on a chosen receiver (local playback pauses), the following of the remote session
// (its status, a liveness watchdog, a periodic reading that moves the timeline), one last
// reading when the player closes, and the user's disconnect. The cast fields are the
// controller's; the actions hold only their timers, the status subscription and counters
// that tell a stale answer from a current one.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "service/cast/player_cast_service_interface.h"
#include "view/player/player_input_host.h"

namespace corvane {

struct PlayerCastTiming {
    // The pause before a scan (and before the panel's own scan).
    std::chrono::milliseconds scanDelay{180};
    std::chrono::milliseconds watchdog{6000};
    std::chrono::milliseconds diagnostic{15000};
};

// One short message over the video: its text and its Material icon.
struct PlayerCastOsd {
    QString text;
    QString icon;

    static PlayerCastOsd noDevices();                     // a scan found nothing
    static PlayerCastOsd casting(const QString& name);    // a cast started
    static PlayerCastOsd failed(const QString& failure);  // starting a cast failed
    static PlayerCastOsd lost();                          // the receiver's session ended
    static PlayerCastOsd disconnected();                  // the user's disconnect finished
};

class PlayerCastActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player state owns its cast actions")

public:
    using Ms = std::chrono::milliseconds;
    using Timing = PlayerCastTiming;

    static constexpr int kWatchdogMisses = 2;

    PlayerCastActions(PlayerActionHost& host, PlayerCastServiceInterface& service,
                      Timing timing = {}, QObject* parent = nullptr);
    ~PlayerCastActions() override;

    // The QML forms start the task and drop it.
    Q_INVOKABLE void openCastPanelNow() { (void)openCastPanel(); }
    Q_INVOKABLE void scanCastNow() { (void)scanCast(); }
    // The receiver of the last scan with that id; an unknown id does nothing.
    Q_INVOKABLE void startCastNow(const QString& deviceId);
    Q_INVOKABLE void disconnectCastNow() { (void)disconnectCast(); }

    QCoro::Task<void> openCastPanel();
    QCoro::Task<void> scanCast();
    QCoro::Task<void> startCast(CastDeviceModel device);
    void bindCastState(const CastDeviceModel& device);
    void startCastWatchdog(const CastDeviceModel& device);
    void stopCastWatchdog();
    void startCastDiagnosticProbe(const CastDeviceModel& device);
    void stopCastDiagnosticProbe(bool clearState = true);
    QCoro::Task<void> refreshCastDiagnostic(CastDeviceModel device);
    void applyCastDiagnostic(const CastPlaybackDiagnostic& reading);
    // Copies the receiver's position into the player's before it closes; never fails.
    QCoro::Task<void> captureLatestCastPosition(CastDeviceModel device);
    QCoro::Task<void> disconnectCast();

    // The screen's dispose: the watchdog and the probe stop for good, and the status
    // subscription ends.
    void cancelTimers();
    void cancelStatusSubscription();

    bool watchdogRunning() const { return m_castWatchdogTimer.isActive(); }
    bool diagnosticProbeRunning() const { return m_castDiagnosticTimer.isActive(); }
    bool hasStatusSubscription() const { return m_castStateSubscription != nullptr; }

private:
    // The cast ends without the service being told (the receiver's session is gone).
    void endCastLostFromStatus();
    void endCastLostFromWatchdog();
    QCoro::Task<void> watchdogTick(CastDeviceModel device);
    // A reading of the receiver, applied when nothing asked for later landed first.
    QCoro::Task<void> readAndApply(CastDeviceModel device, bool notWhileStarting);
    void clearCastFields();
    // Once the cast has ended, the timeline's length is the local stream's again.
    void restoreLocalDuration();
    void showOsd(const PlayerCastOsd& message);
    // Mounted, the device is still the one cast to, and the cast is still the one the
    // caller saw begin (a later cast on the same receiver is another cast).
    bool isStillCasting(const QString& deviceId, std::uint64_t cast) const;
    // A receiver is being connected or disconnected.
    bool castBusy() const;

    PlayerActionHost& m_host;
    PlayerCastServiceInterface& m_service;
    Timing m_timing;
    QTimer m_castWatchdogTimer;
    QTimer m_castDiagnosticTimer;
    // The receivers the running watchdog and probe follow.
    std::optional<CastDeviceModel> m_watchdogDevice;
    std::optional<CastDeviceModel> m_probeDevice;
    std::unique_ptr<CastSessionStatusStream> m_castStateSubscription;
    // Moves on every change of the cast (a start, a loss, a disconnect).
    std::uint64_t m_castGeneration = 0;
    // Readings in the order they were asked for: a late answer to an earlier one is dropped.
    std::uint64_t m_readingsStarted = 0;
    std::uint64_t m_lastReadingApplied = 0;
    bool m_disposed = false;
};

}  // namespace corvane
