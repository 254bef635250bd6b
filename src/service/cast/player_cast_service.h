#pragma once
// The player's one road to cast receivers: a scan for Chromecast and DLNA receivers,
// a cast of the current stream at the local position, the remote session's state, its
// liveness and a reading of the remote playback, and the end of the cast. A thin layer
// over the casting layer's CastService, which it rebuilds on every disconnect.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>

#include "cast/cast_http.h"
#include "cast/cast_service.h"
#include "cast/chromecast/chromecast_session.h"
#include "cast/discovery/cast_discovery_manager.h"
#include "cast/discovery/ssdp.h"
#include "cast/discovery/windows_chromecast_discovery_provider.h"
#include "cast/dlna/dlna_session.h"
#include "service/cast/cast_device_model.h"
#include "service/cast/player_cast_rules.h"
#include "service/cast/player_cast_service_interface.h"

namespace corvane {

namespace cast {
class WindowsChromecastMp4RangeProxy;
}

struct PlayerCastTimings {
    // The fallback end of a scan; the library ends it at its own duration first.
    std::chrono::milliseconds discoveryLimit = std::chrono::seconds(13);
    // How long after a Chromecast load its state tells whether it took the media.
    std::chrono::milliseconds chromecastLoadCheck = std::chrono::seconds(2);
    // Each stage of a diagnostic SOAP exchange (opening, the answer's head, its body).
    cast::HttpStageLimits soap{std::chrono::seconds(3), std::chrono::seconds(3),
                               std::chrono::seconds(3), 64 * 1024};
};

using CastProviderFactory =
    std::function<std::vector<std::unique_ptr<cast::CastDiscoveryProvider>>()>;

struct PlayerCastConfig {
    PlayerCastTimings timings;
    cast::CastDiscoveryTimings discovery;
    // Where both providers search, and the port a Chromecast answers CASTV2 on.
    cast::SsdpConfig ssdp;
    quint16 chromecastPort = cast::kChromecastPort;
    cast::ChromecastDiscoveryTimings chromecastDiscovery;
    cast::ChromecastTimings chromecastSession;
    cast::DlnaTimings dlnaSession;
    // Empty: the app's Chromecast provider, then the DLNA provider.
    CastProviderFactory providers;
    // Empty: a session by the device's protocol (Chromecast loads through the MP4 proxy).
    cast::CastSessionFactory sessions;

    // The search target and the Chromecast port of the app's settings.
    static PlayerCastConfig fromSettings();
};

// Collects one scan: the current list until the stream ends or the limit runs out.
class ScanCollector : public QObject {
    Q_OBJECT
public:
    QList<CastDeviceModel> devices;
    bool settled = false;
    void settle() {
        if (!settled) {
            settled = true;
            emit done();
        }
    }
Q_SIGNALS:
    void done();
};

class PlayerCastService : public QObject, public PlayerCastServiceInterface {
    Q_OBJECT
public:
    explicit PlayerCastService(PlayerCastConfig config = PlayerCastConfig::fromSettings(),
                               QObject* parent = nullptr);
    ~PlayerCastService() override;

    // Every receiver found, sorted by name in code-unit order; never fails.
    QCoro::Task<QList<CastDeviceModel>> discoverDevices() override;
    // Fails with the layer's failure, or when a Chromecast turns the media down.
    QCoro::Task<void> startCast(CastDeviceModel device, QString streamUrl, QString title,
                                std::optional<QString> posterUrl,
                                std::chrono::milliseconds startPosition) override;
    // None without an active session.
    std::unique_ptr<CastSessionStatusStream> activeSessionStatusStream() const override;
    QCoro::Task<bool> isActiveSessionAlive(CastDeviceModel device) override;
    QCoro::Task<CastPlaybackDiagnostic> activePlaybackDiagnostic(CastDeviceModel device) override;
    QCoro::Task<void> disconnect() override;
    void dispose() override;

    bool isDisposed() const { return m_disposed; }
    cast::CastService* libraryService() const { return m_service.get(); }

    // The one MP4 range proxy of the process, shared by every instance.
    static cast::WindowsChromecastMp4RangeProxy& windowsMp4RangeProxy();

private:
    std::unique_ptr<cast::CastService> createCastService();
    QCoro::Task<void> castTo(CastDeviceModel device, QString streamUrl, QString title,
                             std::optional<QString> posterUrl,
                             std::chrono::milliseconds startPosition);
    QCoro::Task<void> assertChromecastLoadSucceeded(CastDeviceModel device, QString streamUrl,
                                                    castrules::InferredMediaType inferred);
    QCoro::Task<CastPlaybackDiagnostic> dlnaPlaybackDiagnostic(CastDeviceModel device);
    QCoro::Task<QString> sendDlnaAvTransport(QString action, QUrl controlUrl);
    QCoro::Task<bool> isDlnaTransportActive(CastDeviceModel device);

    PlayerCastConfig m_config;
    std::unique_ptr<cast::CastService> m_service;
    // The receiver the library's session was last connected to.
    QString m_sessionDeviceId;
    bool m_disposed = false;
};

}  // namespace corvane
