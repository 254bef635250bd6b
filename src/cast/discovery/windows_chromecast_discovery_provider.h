#pragma once
// The app's own search for Chromecasts: SSDP bursts for the DIAL service and more
// broadly, every answer that looks like a Chromecast confirmed by a TCP connection to its
// CASTV2 port, then its DIAL description and /setup/eureka_info read, and the receiver
// reported with its metadata. A scan lasts its own duration (12 s), whatever the manager
// asks.
//
// Answers are outside input and get the DLNA provider's checks: only senders on a
// directly attached network, only an http LOCATION on the sender's own address (nothing
// is probed or fetched otherwise), datagrams and answers in flight capped.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "cast/discovery/cast_discovery_provider.h"
#include "cast/discovery/eureka_info.h"
#include "cast/discovery/ssdp.h"

namespace corvane::cast {

// Ends with the first of: connected, a socket error, the time limit (the CASTV2 probe).
class ProbeWaiter : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    bool connected = false;
    void settle(bool ok) {
        if (!settled) {
            settled = true;
            connected = ok;
            emit done();
        }
    }
Q_SIGNALS:
    void done();
};

struct ChromecastDescription {
    std::optional<QString> friendlyName;
    std::optional<QString> manufacturer;
    std::optional<QString> modelName;
    std::optional<QString> udn;

    static ChromecastDescription fromXml(const QString& xml);
};

// The trimmed inner text of the first <tag>...</tag>, any letter case, across lines.
std::optional<QString> readXmlTag(const QString& xml, const QString& tag);

// Whether an answer (its text, headers and LOCATION) may come from a Chromecast: a cast
// keyword, or a location on 8008, 8009 or the CASTV2 port the app is set to.
bool looksLikeCastCandidate(const QString& text, const CastMetadata& headers, const QUrl& location,
                            quint16 castPort = 8009);
QString pickChromecastName(const ChromecastDescription& description, const CastMetadata& headers,
                           const QString& ip);
QString pickChromecastId(const ChromecastDescription& description, const CastMetadata& headers,
                         const QString& ip);

struct ChromecastDiscoveryTimings {
    std::chrono::milliseconds duration = std::chrono::seconds(12);
    std::chrono::milliseconds probe = std::chrono::seconds(2);
    HttpStageLimits http{std::chrono::seconds(3), std::chrono::seconds(5), std::chrono::seconds(5),
                         kMaxEurekaBytes};
};

struct ChromecastDiscoveryConfig {
    SsdpConfig ssdp;
    quint16 castPort = 8009;  // a real Chromecast's; the app passes its setting
    ChromecastDiscoveryTimings timings;
};

class WindowsChromecastDiscoveryProvider : public CastDiscoveryProvider {
    Q_OBJECT
public:
    static const QStringList& searchTargets();

    explicit WindowsChromecastDiscoveryProvider(ChromecastDiscoveryConfig config = {},
                                                QObject* parent = nullptr);
    ~WindowsChromecastDiscoveryProvider() override;

    CastProtocol protocol() const override { return CastProtocol::Chromecast; }
    // The duration is the manager's; the provider keeps its own.
    void startDiscovery(std::chrono::milliseconds duration) override;
    void stopDiscovery() override;
    void dispose() override { stopDiscovery(); }

    bool isRunning() const { return m_socket != nullptr; }
    // Every receiver confirmed, in order of first confirmation; kept after a stop.
    QList<CastReceiverDevice> devices() const { return m_devices; }
    int probes() const { return m_probes; }

private:
    void startSsdpDiscovery();
    void sendDiscoveryBurst();
    void drainDatagrams();
    QCoro::Task<void> handleSsdpResponse(QString text, QHostAddress sender);
    QCoro::Task<bool> isCastV2Reachable(QHostAddress address);
    QCoro::Task<ChromecastDescription> fetchDescription(QUrl location);
    QCoro::Task<CastMetadata> fetchEurekaInfo(QUrl location);
    void store(const CastReceiverDevice& device);

    ChromecastDiscoveryConfig m_config;
    QUdpSocket* m_socket = nullptr;
    QTimer m_burstTimer;
    QTimer m_stopTimer;
    LocalNetworkTable m_networks;
    QList<CastReceiverDevice> m_devices;
    QSet<quint32> m_claimed;  // addresses being checked in this scan
    int m_inFlight = 0;
    int m_probes = 0;
    quint64 m_scan = 0;
};

}  // namespace corvane::cast
