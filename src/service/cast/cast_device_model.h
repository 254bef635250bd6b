#pragma once
// What the player sees of casting: a receiver (CastDeviceModel), the state of the remote
// session (CastSessionStatus) and one reading of the remote playback
// (CastPlaybackDiagnostic).

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

#include "cast/cast_receiver.h"

namespace corvane {

enum class CastCapability { chromecast, dlna, airplay };
// "CastCapability.chromecast" ...
QString castCapabilityText(CastCapability capability);
CastCapability castCapabilityFor(cast::CastProtocol protocol);

enum class CastSessionStatus {
    connecting,
    connected,
    loading,
    playing,
    paused,
    buffering,
    idle,
    disconnected
};
QString castSessionStatusName(CastSessionStatus status);
// "CastSessionStatus.playing" ...
QString castSessionStatusText(CastSessionStatus status);
CastSessionStatus castSessionStatusFor(cast::CastSessionState state);

class CastDeviceModel {
public:
    QString id;
    QString name;
    CastCapability capability = CastCapability::dlna;
    QString address;
    cast::CastReceiverDevice device;

    static CastDeviceModel fromDevice(const cast::CastReceiverDevice& device);

    // The receiver's firmware version from its metadata; Chromecasts only.
    std::optional<QString> chromecastVersion() const;
    // A first-generation firmware (major version below 2) plays fewer formats.
    bool hasLimitedChromecastCompatibility() const;
};

struct CastPlaybackDiagnostic {
    QString protocolLabel;
    QString state;
    std::optional<std::chrono::milliseconds> position;
    std::optional<std::chrono::milliseconds> duration;
    bool hasTimeline = false;
    QString source;
    QDateTime checkedAt;
    std::optional<QString> error;
};

// "Chromecast", "DLNA/UPnP" or "AirPlay".
QString castProtocolLabel(CastCapability capability);

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CastSessionStatus)
