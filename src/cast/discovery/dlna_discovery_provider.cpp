/*
 * Runs an SSDP scan on one UDP socket: startDiscovery binds it and sends the first search, the
 * burst timer repeats it, and drainDatagrams hands acceptable answers to handleAnswer. That
 * coroutine fetches and reads the description, appends a device and reports the whole list. A
 * non-null m_socket means a scan is running; stopDiscovery clears it and emits finished. m_scan
 * numbers the scans, so a fetch that outlives its scan is recognised when it resumes.
 */
#include "cast/discovery/dlna_discovery_provider.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QVariant>

#include "cast/dlna/dlna_description.h"
#include "utils/bounded_json.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane::cast {

namespace {

// Also accepts the IPv4-mapped IPv6 form, as toIPv4Address does; a genuine IPv6 sender gives none,
// and the answer is then dropped.
std::optional<quint32> ipv4Of(const QHostAddress& address) {
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

DlnaDiscoveryProvider::DlnaDiscoveryProvider(SsdpConfig config, QObject* parent)
    : CastDiscoveryProvider(parent), m_config(std::move(config)) {
    if (!m_config.fetchDescription) {
        m_config.fetchDescription = httpDescriptionFetch;
    }
    m_burstTimer.setTimerType(Qt::PreciseTimer);
    m_stopTimer.setSingleShot(true);
    connect(&m_burstTimer, &QTimer::timeout, this, &DlnaDiscoveryProvider::sendBurst);
    connect(&m_stopTimer, &QTimer::timeout, this, &DlnaDiscoveryProvider::stopDiscovery);
}

DlnaDiscoveryProvider::~DlnaDiscoveryProvider() {
    // Without the blocker, stopDiscovery would emit finished from an object already being
    // destroyed.
    QSignalBlocker quiet(this);
    stopDiscovery();
}

void DlnaDiscoveryProvider::startDiscovery(std::chrono::milliseconds duration) {
    stopDiscovery();
    assertSearchTargetAllowed(m_config.target);
    // Coroutines left from the previous scan compare their copy with this number, so they neither
    // add to the cleared list nor lower the reset m_inFlight.
    ++m_scan;
    m_devices.clear();
    m_claimed.clear();
    m_inFlight = 0;
    m_networks = m_config.networks ? m_config.networks() : systemNetworkTable();

    auto* socket = new QUdpSocket(this);
    // Port 0 lets the system pick a free port; answers come back to the port the search was sent
    // from. On failure m_socket stays null and no timer runs, so a later stopDiscovery emits no
    // second finished.
    if (!socket->bind(m_config.bindAddress, 0)) {
        const QString message = QStringLiteral("SSDP socket: ") + socket->errorString();
        socket->deleteLater();
        emit failed(message);
        emit finished();
        return;
    }
    if (m_config.target.isMulticast()) {
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(4));
    }
    // Set only after a successful bind, because the other methods take a non-null m_socket as a
    // running scan.
    m_socket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &DlnaDiscoveryProvider::drainDatagrams);
    sendBurst();
    m_burstTimer.start(m_config.burstInterval);
    m_stopTimer.start(duration);
}

void DlnaDiscoveryProvider::stopDiscovery() {
    m_burstTimer.stop();
    m_stopTimer.stop();
    if (!m_socket) {
        return;
    }
    closeSearchSocket(m_socket, this);
    emit finished();
}

void DlnaDiscoveryProvider::sendBurst() {
    if (!m_socket) {
        return;
    }
    const QByteArray message =
        ssdpSearchMessage(QString::fromLatin1(kSearchTarget), m_config.hostHeader());
    // A failed send does not end the scan: the next burst tries again until the stop timer fires.
    if (m_socket->writeDatagram(message, m_config.target, m_config.port) < 0) {
        qCDebug(lcCast).noquote() << "CastService: SSDP search not sent:"
                                  << m_socket->errorString();
    }
}

void DlnaDiscoveryProvider::drainDatagrams() {
    // Every waiting datagram in one go: readyRead is not raised again for datagrams that
    // were already queued.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // Asking for one byte above the cap makes an oversized datagram show itself: with a cap of
        // 8192, a 9000-byte answer arrives cut to 8193 and is dropped, while one of exactly 8192
        // passes.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(m_config.maxDatagramBytes + 1);
        if (!datagram.isValid()) {
            break;
        }
        if (datagram.data().size() > m_config.maxDatagramBytes) {
            qCDebug(lcCast) << "CastService: SSDP answer over the size limit dropped";
            continue;
        }
        const auto sender = ipv4Of(datagram.senderAddress());
        if (!sender || !isOnAttachedNetwork(QHostAddress(*sender), m_networks)) {
            qCDebug(lcCast).noquote() << "CastService: SSDP answer from outside the local networks"
                                      << datagram.senderAddress().toString() << "dropped";
            continue;
        }
        // The task is not awaited, so draining goes on while descriptions load. A listener may
        // stop the scan from within this call, which is why the loop tests m_socket on each round.
        handleAnswer(QString::fromUtf8(datagram.data()), QHostAddress(*sender));
    }
}

// Both arguments are taken by value, since the coroutine outlives the caller's temporaries once it
// suspends.
QCoro::Task<void> DlnaDiscoveryProvider::handleAnswer(QString text, QHostAddress sender) {
    const CastMetadata headers = parseSsdpHeaders(text);
    const QUrl location(headers.value(QStringLiteral("location")).value_or(QString()),
                        QUrl::StrictMode);
    if (!isHttpUrlOnHost(location, sender)) {
        qCDebug(lcCast).noquote() << "CastService: SSDP answer from" << sender.toString()
                                  << "without an http LOCATION on its own address dropped";
        co_return;
    }
    const quint32 key = sender.toIPv4Address();
    // Each burst can draw another answer from the same renderer, so an address is claimed before
    // its fetch begins, and a failed fetch keeps the claim. An address turned away at the
    // in-flight cap is not claimed and may get its turn on a later burst.
    if (m_claimed.contains(key) || m_inFlight >= m_config.maxAnswersInFlight) {
        co_return;
    }
    m_claimed.insert(key);
    ++m_inFlight;
    const quint64 scan = m_scan;
    auto alive = guard(this);

    QByteArray bytes;
    // Kept as a flag so that a failed fetch still reaches the decrement of m_inFlight below;
    // leaving from the catch would use up a place for the rest of the scan.
    bool fetched = false;
    try {
        bytes = co_await m_config.fetchDescription(location, m_config.descriptionLimits);
        fetched = true;
    } catch (const std::exception& error) {
        qCDebug(lcCast).noquote() << "CastService: DLNA description of" << sender.toString()
                                  << "not read:" << error.what();
    }
    // Must come before any member is read: the provider may have been destroyed during the fetch.
    if (!alive) {
        co_return;
    }
    if (scan != m_scan) {
        co_return;  // a new scan began meanwhile; its counters start afresh
    }
    --m_inFlight;
    // After a stop with no new start the scan number still matches, so the null socket is what
    // marks the result as too late.
    if (!fetched || !m_socket) {
        co_return;
    }
    // Checked here as well because the config may supply its own fetcher.
    if (bytes.size() > m_config.descriptionLimits.maxBodyBytes) {
        qCDebug(lcCast).noquote() << "CastService: DLNA description of" << sender.toString()
                                  << "over the size limit dropped";
        co_return;
    }
    const auto description = readDlnaDescription(bytes);
    if (!description) {
        qCDebug(lcCast).noquote() << "CastService: no DLNA renderer in the description of"
                                  << sender.toString();
        co_return;
    }
    m_devices.append(buildDevice(*description, headers, location, sender));
    emit devicesFound(m_devices);
}

CastReceiverDevice DlnaDiscoveryProvider::buildDevice(const DlnaRendererDescription& description,
                                                      const CastMetadata& headers,
                                                      const QUrl& location,
                                                      const QHostAddress& sender) {
    const QString ip = sender.toString();
    CastReceiverDevice device;
    const QString usn = headers.value(QStringLiteral("usn")).value_or(QString()).trimmed();
    // The id is what the manager merges by, so the UDN comes first, then the answer's USN, and the
    // sender's address only when both are empty.
    if (!description.udn.isEmpty()) {
        device.id = json::capText(description.udn, kMaxReceiverTextChars);
    } else if (!usn.isEmpty()) {
        device.id = usn;
    } else {
        device.id = QStringLiteral("dlna-") + ip;
    }
    device.name = description.friendlyName.isEmpty()
                      ? QStringLiteral("DLNA ") + ip
                      : json::capText(description.friendlyName, kMaxDeviceNameChars);
    device.protocol = CastProtocol::Dlna;
    device.address = ip;
    // A LOCATION naming port 49152 gives 49152; one without a port gives 80.
    device.port = static_cast<quint16>(location.port(80));

    const auto add = [&device](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            device.metadata.set(QString::fromLatin1(key), value);
        }
    };
    // Descriptive texts are cut to their caps; the URLs are kept whole (a cut one would
    // point elsewhere) and the description's own size limit bounds them.
    const auto capped = [](const QString& value) {
        return json::capText(value, kMaxReceiverTextChars);
    };
    add("deviceType", capped(description.deviceType));
    add("friendlyName", json::capText(description.friendlyName, kMaxDeviceNameChars));
    add("manufacturer", capped(description.manufacturer));
    add("modelName", capped(description.modelName));
    add("modelNumber", capped(description.modelNumber));
    add("udn", capped(description.udn));
    add("location", location.toString());
    // A renderer whose control URL does not resolve is still reported, just without this key.
    if (const auto control = resolveDlnaControlUrl(description, location, sender)) {
        add("avTransportControlUrl", control->toString());
    } else if (!description.avTransportControlUrl.isEmpty()) {
        qCDebug(lcCast).noquote() << "CastService: DLNA control URL of" << ip
                                  << "is not on the renderer's own address; not kept";
    }
    return device;
}

}  // namespace corvane::cast
