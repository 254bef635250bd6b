#pragma once
// What the player screen asks of its cast service. PlayerCastService is the real one; tests
// give a scripted one.

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "service/cast/cast_device_model.h"

namespace corvane {

namespace cast {
class CastSession;
}

// The states of one remote session as CastSessionStatus, until the session is gone.
// Destroying the stream ends the subscription.
class CastSessionStatusStream : public QObject {
    Q_OBJECT
public:
    // Follows a session of the casting layer.
    explicit CastSessionStatusStream(cast::CastSession* session, QObject* parent = nullptr);
    // Fed by its maker through the signals (a scripted session).
    CastSessionStatusStream() = default;

Q_SIGNALS:
    void status(corvane::CastSessionStatus status);
    void ended();
};

class PlayerCastServiceInterface {
public:
    virtual ~PlayerCastServiceInterface() = default;

    // Every receiver found, sorted by name; never fails.
    virtual QCoro::Task<QList<CastDeviceModel>> discoverDevices() = 0;
    // Connects, loads the stream at startPosition (zero: from the receiver's own start) and
    // checks that a Chromecast took it; fails with a text fit to show.
    virtual QCoro::Task<void> startCast(CastDeviceModel device, QString streamUrl, QString title,
                                        std::optional<QString> posterUrl,
                                        std::chrono::milliseconds startPosition) = 0;
    // The active session's states; none without an active session.
    virtual std::unique_ptr<CastSessionStatusStream> activeSessionStatusStream() const = 0;
    // Never fails.
    virtual QCoro::Task<bool> isActiveSessionAlive(CastDeviceModel device) = 0;
    // Never fails.
    virtual QCoro::Task<CastPlaybackDiagnostic> activePlaybackDiagnostic(
        CastDeviceModel device) = 0;
    virtual QCoro::Task<void> disconnect() = 0;
    virtual void dispose() = 0;
};

}  // namespace corvane
