#pragma once
// Finds DLNA media renderers: an SSDP search for MediaRenderer devices at once and at
// every burst interval, each answering address's description read once per scan, and
// every renderer with a usable description reported with its AVTransport control URL
// under "avTransportControlUrl".
//
// Answers are outside input: only senders on a directly attached network count, the
// description is fetched only from an http LOCATION on the sender's own address, and
// datagrams, descriptions and answers in flight are capped.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>

#include "cast/discovery/cast_discovery_provider.h"
#include "cast/discovery/ssdp.h"
#include "cast/dlna/dlna_description.h"

namespace corvane::cast {

class DlnaDiscoveryProvider : public CastDiscoveryProvider {
    Q_OBJECT
public:
    static constexpr const char* kSearchTarget = "urn:schemas-upnp-org:device:MediaRenderer:1";

    explicit DlnaDiscoveryProvider(SsdpConfig config = {}, QObject* parent = nullptr);
    ~DlnaDiscoveryProvider() override;

    CastProtocol protocol() const override { return CastProtocol::Dlna; }
    void startDiscovery(std::chrono::milliseconds duration) override;
    void stopDiscovery() override;
    void dispose() override { stopDiscovery(); }

    bool isRunning() const { return m_socket != nullptr; }
    QList<CastReceiverDevice> devices() const { return m_devices; }

private:
    void sendBurst();
    void drainDatagrams();
    QCoro::Task<void> handleAnswer(QString text, QHostAddress sender);
    static CastReceiverDevice buildDevice(const DlnaRendererDescription& description,
                                          const CastMetadata& headers, const QUrl& location,
                                          const QHostAddress& sender);

    SsdpConfig m_config;
    QUdpSocket* m_socket = nullptr;
    QTimer m_burstTimer;
    QTimer m_stopTimer;
    LocalNetworkTable m_networks;
    QList<CastReceiverDevice> m_devices;  // in order of first report
    QSet<quint32> m_claimed;              // addresses read (or being read) in this scan
    int m_inFlight = 0;
    quint64 m_scan = 0;
};

}  // namespace corvane::cast
