/*
 * Searches for Chromecasts over SSDP and confirms each candidate before reporting it. A timer
 * repeats the search bursts while drainDatagrams filters the answers by size and sender and hands
 * them to handleSsdpResponse, a coroutine that checks the LOCATION, probes the cast port, reads
 * two HTTP resources and stores the receiver. Several of these coroutines can be under way at
 * once; they share m_claimed, m_inFlight and m_devices, which startDiscovery resets. A coroutine
 * can outlive both its scan and the provider, so after a suspension it checks the guard first and
 * then the scan number before it touches shared state.
 */
#include "cast/discovery/windows_chromecast_discovery_provider.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QVariant>
#include <memory>

#include <QCoroSignal>

#include "cast/dlna/dlna_description.h"
#include "utils/bounded_json.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane::cast {

namespace {

// An IPv4 address that arrives in its IPv6-mapped form is converted too, so both forms of one
// sender give the same number. Other IPv6 addresses give none.
std::optional<quint32> ipv4Of(const QHostAddress& address) {
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// Refuses the bytes as a whole when the decoder meets malformed UTF-8. The conversion to QString
// is what runs the decoder, so hasError() means something only after it.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

// Matches text rather than parsing XML: an opening tag with attributes is not found, and entities
// stay as written. An empty element gives an empty string, which is distinct from none for a
// missing one.
std::optional<QString> readXmlTag(const QString& xml, const QString& tag) {
    const QString escaped = QRegularExpression::escape(tag);
    // The lazy group stops at the first closing tag. A greedy one would run on to the last,
    // swallowing everything between the names of two devices in one description.
    const QRegularExpression pattern(
        QLatin1Char('<') + escaped + QStringLiteral(">(.*?)</") + escaped + QLatin1Char('>'),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = pattern.match(xml);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).trimmed();
}

// A tag that is not found leaves its field without a value, so callers can tell it from one that
// was present but blank.
ChromecastDescription ChromecastDescription::fromXml(const QString& xml) {
    // Every value is kept in the metadata, the name is shown: each is cut to its cap.
    const auto read = [&xml](const char* tag, qsizetype cap) -> std::optional<QString> {
        if (auto value = readXmlTag(xml, QString::fromLatin1(tag))) {
            return json::capText(*value, cap);
        }
        return std::nullopt;
    };
    ChromecastDescription description;
    description.friendlyName = read("friendlyName", kMaxDeviceNameChars);
    description.manufacturer = read("manufacturer", kMaxReceiverTextChars);
    description.modelName = read("modelName", kMaxReceiverTextChars);
    description.udn = read("UDN", kMaxReceiverTextChars);
    return description;
}

bool looksLikeCastCandidate(const QString& text, const CastMetadata& headers, const QUrl& location,
                            quint16 castPort) {
    // A URL without a port counts with its scheme's default, so a plain http location is judged as
    // port 80.
    const int port = location.port(location.scheme() == QStringLiteral("https") ? 443 : 80);
    QStringList parts{text};
    for (const char* key : {"server", "st", "usn", "location"}) {
        if (const auto value = headers.value(QString::fromLatin1(key))) {
            parts << *value;
        }
    }
    parts << QString::number(port);
    const QString joined = parts.join(QLatin1Char(' ')).toLower();
    // Substrings of the lower-cased text are enough: an answer for
    // urn:dial-multiscreen-org:service:dial:1 passes through "dial" whatever its port. This is
    // only a coarse filter, as the probe of the cast port decides later.
    for (const char* word : {"dial", "google", "chromecast", "eureka"}) {
        if (joined.contains(QLatin1String(word))) {
            return true;
        }
    }
    return port == 8008 || port == 8009 || port == castPort;
}

// Takes the description's friendly name, then a SERVER header, then a name made from the address,
// so the result is never empty.
QString pickChromecastName(const ChromecastDescription& description, const CastMetadata& headers,
                           const QString& ip) {
    const QString friendly = description.friendlyName.value_or(QString()).trimmed();
    if (!friendly.isEmpty()) {
        return friendly;
    }
    const QString server = headers.value(QStringLiteral("server")).value_or(QString()).trimmed();
    // SERVER usually names an operating system and UPnP version, which would be a poor label, so
    // it serves only when it mentions Google.
    if (server.contains(QLatin1String("google"), Qt::CaseInsensitive)) {
        return json::capText(server, kMaxDeviceNameChars);
    }
    return QStringLiteral("Chromecast ") + ip;
}

// Prefers the UDN, then the USN header, and falls back to the address. An id from the last step
// changes when the receiver gets another address.
QString pickChromecastId(const ChromecastDescription& description, const CastMetadata& headers,
                         const QString& ip) {
    const QString udn = description.udn.value_or(QString()).trimmed();
    if (!udn.isEmpty()) {
        return udn;
    }
    const QString usn = headers.value(QStringLiteral("usn")).value_or(QString()).trimmed();
    if (!usn.isEmpty()) {
        return usn;
    }
    return QStringLiteral("chromecast-") + ip;
}

const QStringList& WindowsChromecastDiscoveryProvider::searchTargets() {
    static const QStringList targets{QStringLiteral("urn:dial-multiscreen-org:service:dial:1"),
                                     QStringLiteral("ssdp:all"), QStringLiteral("upnp:rootdevice")};
    return targets;
}

// Only wires the timers; no socket is opened until startDiscovery. The burst timer repeats until
// stopped, while the single-shot stop timer ends the scan through the same stopDiscovery that
// callers use.
WindowsChromecastDiscoveryProvider::WindowsChromecastDiscoveryProvider(
    ChromecastDiscoveryConfig config, QObject* parent)
    : CastDiscoveryProvider(parent), m_config(std::move(config)) {
    m_burstTimer.setTimerType(Qt::PreciseTimer);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_burstTimer, &QTimer::timeout, this,
            &WindowsChromecastDiscoveryProvider::sendDiscoveryBurst);
    connect(&m_stopTimer, &QTimer::timeout, this,
            &WindowsChromecastDiscoveryProvider::stopDiscovery);
}

WindowsChromecastDiscoveryProvider::~WindowsChromecastDiscoveryProvider() {
    // stopDiscovery may emit finished(), which must not reach listeners while the object is being
    // destroyed.
    QSignalBlocker quiet(this);
    stopDiscovery();
}

// A scan still running is ended first, with its finished() signal, before the results are cleared.
void WindowsChromecastDiscoveryProvider::startDiscovery(std::chrono::milliseconds) {
    stopDiscovery();
    // Checks left over from the previous scan compare their number with this one and drop their
    // results. They also leave the counters below alone, since those now belong to the new scan.
    ++m_scan;
    m_devices.clear();
    m_claimed.clear();
    m_inFlight = 0;
    startSsdpDiscovery();
}

void WindowsChromecastDiscoveryProvider::startSsdpDiscovery() {
    assertSearchTargetAllowed(m_config.ssdp.target);
    // The table is taken afresh for each scan, so a change of network between scans is noticed. A
    // configured function replaces the system's table.
    m_networks = m_config.ssdp.networks ? m_config.ssdp.networks() : systemNetworkTable();
    auto* socket = new QUdpSocket(this);
    // Port 0 lets the system choose a free port; receivers answer to the port the search was sent
    // from.
    if (!socket->bind(m_config.ssdp.bindAddress, 0)) {
        const QString message = QStringLiteral("SSDP socket: ") + socket->errorString();
        socket->deleteLater();
        qCDebug(lcCast).noquote() << "CastService: Chromecast search not started:" << message;
        // finished() follows failed() so that a listener waiting for the end of a scan is released
        // here too. m_socket is still null at this point, so isRunning() stays false.
        emit failed(message);
        emit finished();
        return;
    }
    if (m_config.ssdp.target.isMulticast()) {
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(0));
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(4));
    }
    // Must be set before the first burst, which returns without sending when there is no socket.
    m_socket = socket;
    connect(socket, &QUdpSocket::readyRead, this,
            &WindowsChromecastDiscoveryProvider::drainDatagrams);
    // The first burst goes out at once, as the timer would otherwise delay it by a whole interval.
    sendDiscoveryBurst();
    m_burstTimer.start(m_config.ssdp.burstInterval);
    m_stopTimer.start(m_config.timings.duration);
}

// Without an open socket only the timers are stopped and finished() is not emitted. Checks already
// under way are not cancelled: they may still store a receiver, but no longer announce it.
void WindowsChromecastDiscoveryProvider::stopDiscovery() {
    m_burstTimer.stop();
    m_stopTimer.stop();
    if (!m_socket) {
        return;
    }
    closeSearchSocket(m_socket, this);
    emit finished();
}

void WindowsChromecastDiscoveryProvider::sendDiscoveryBurst() {
    if (!m_socket) {
        return;
    }
    for (const QString& target : searchTargets()) {
        const QByteArray message = ssdpSearchMessage(target, m_config.ssdp.hostHeader());
        // A failed send is only logged, so the remaining targets and later bursts still get their
        // chance.
        if (m_socket->writeDatagram(message, m_config.ssdp.target, m_config.ssdp.port) < 0) {
            qCDebug(lcCast).noquote()
                << "CastService: Chromecast search not sent:" << m_socket->errorString();
        }
    }
}

void WindowsChromecastDiscoveryProvider::drainDatagrams() {
    // Every waiting datagram in one go: readyRead is not raised again for those already
    // queued.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // Reading one byte past the cap reveals an oversized datagram: with a cap of 1000, one of
        // 1500 bytes arrives cut to 1001 and is dropped below, while one of exactly 1000 is kept.
        const QNetworkDatagram datagram =
            m_socket->receiveDatagram(m_config.ssdp.maxDatagramBytes + 1);
        if (!datagram.isValid()) {
            break;
        }
        if (datagram.data().size() > m_config.ssdp.maxDatagramBytes) {
            continue;
        }
        const auto sender = ipv4Of(datagram.senderAddress());
        if (!sender || !isOnAttachedNetwork(QHostAddress(*sender), m_networks)) {
            continue;
        }
        // Malformed bytes are replaced, not refused: the headers are what counts.
        handleSsdpResponse(QString::fromUtf8(datagram.data()), QHostAddress(*sender));
    }
}

// Both parameters are taken by value because the coroutine goes on after drainDatagrams has moved
// to the next datagram. The caller does not wait for it, so answers are checked side by side.
QCoro::Task<void> WindowsChromecastDiscoveryProvider::handleSsdpResponse(QString text,
                                                                         QHostAddress sender) {
    const CastMetadata headers = parseSsdpHeaders(text);
    const QString locationText = headers.value(QStringLiteral("location")).value_or(QString());
    const QUrl location(locationText, QUrl::StrictMode);
    // Comes before any connection is made, so an answer cannot direct the probe or the requests to
    // a host other than its sender.
    if (locationText.isEmpty() || !location.isValid() || !isHttpUrlOnHost(location, sender)) {
        co_return;
    }
    const quint32 key = sender.toIPv4Address();
    const QString ip = sender.toString();
    // Answers beyond the cap are dropped, not queued; a receiver passed over this way can be
    // picked up from its answer to a later burst.
    if (m_claimed.contains(key) || m_inFlight >= m_config.ssdp.maxAnswersInFlight) {
        co_return;
    }
    // A receiver already confirmed in this scan is not probed again when it answers the next
    // burst.
    for (const auto& known : m_devices) {
        if (known.address == ip) {
            co_return;
        }
    }
    if (!looksLikeCastCandidate(text, headers, location, m_config.castPort)) {
        co_return;
    }
    // One check per receiver at a time: a receiver answers several targets per burst.
    m_claimed.insert(key);
    ++m_inFlight;
    const quint64 scan = m_scan;
    // The provider may be destroyed during any co_await below, so this is tested before a member
    // is used again.
    auto alive = guard(this);
    const auto release = [&] {
        // After a new scan has begun, m_inFlight was already reset to 0, and decrementing it here
        // would leave -1 and loosen the cap.
        if (alive && scan == m_scan) {
            --m_inFlight;
            m_claimed.remove(key);
        }
    };

    const bool reachable = co_await isCastV2Reachable(sender);
    if (!alive) {
        co_return;
    }
    // Giving the address free lets a later answer try the probe again within the same scan.
    if (!reachable) {
        release();
        co_return;
    }
    // Neither this nor the eureka request has to succeed: on an exception both give empty results,
    // and the receiver is reported with what its headers and address supply.
    const ChromecastDescription description = co_await fetchDescription(location);
    if (!alive) {
        co_return;
    }
    const CastMetadata eureka = co_await fetchEurekaInfo(location);
    if (!alive) {
        co_return;
    }
    // Nothing suspends between here and store(), so no second answer can claim the address before
    // the device is listed.
    release();
    if (scan != m_scan) {
        co_return;  // a new scan began meanwhile and confirms its receivers afresh
    }

    CastReceiverDevice device;
    device.id = pickChromecastId(description, headers, ip);
    // The name from eureka_info goes before the friendly name of the description and its
    // fallbacks.
    device.name =
        eureka.value(QStringLiteral("name")).value_or(pickChromecastName(description, headers, ip));
    device.protocol = CastProtocol::Chromecast;
    device.address = ip;
    device.port = m_config.castPort;
    // The order decides which source wins for an equal key: headers first, then eureka entries,
    // then description fields, and the two fixed entries last.
    device.metadata = headers;
    for (const auto& entry : eureka.entries()) {
        device.metadata.set(entry.first, entry.second);
    }
    const auto add = [&device](const char* name, const std::optional<QString>& value) {
        if (value) {
            device.metadata.set(QString::fromLatin1(name), *value);
        }
    };
    add("friendlyName", description.friendlyName);
    add("manufacturer", description.manufacturer);
    add("modelName", description.modelName);
    add("udn", description.udn);
    device.metadata.set(QStringLiteral("discovery"), QStringLiteral("ssdp_dial_windows"));
    device.metadata.set(QStringLiteral("dialLocation"), locationText);
    store(device);
    // When the scan was stopped meanwhile, the receiver stays available through devices() but is
    // not announced.
    if (m_socket) {
        emit devicesFound(m_devices);
    }
}

// Keeps one entry per address. Replacing it in place preserves the order of first confirmation.
void WindowsChromecastDiscoveryProvider::store(const CastReceiverDevice& device) {
    for (auto& known : m_devices) {
        if (known.address == device.address) {
            known = device;
            return;
        }
    }
    m_devices.append(device);
}

// Opens a TCP connection and drops it without sending anything; connecting is the whole test. The
// first outcome settles the waiter and later ones are ignored.
QCoro::Task<bool> WindowsChromecastDiscoveryProvider::isCastV2Reachable(QHostAddress address) {
    ++m_probes;
    // Owned by this frame: the provider may be gone before the probe ends.
    auto waiter = std::make_unique<ProbeWaiter>();
    auto* socket = new QTcpSocket(waiter.get());
    QTimer limit;
    limit.setSingleShot(true);
    ProbeWaiter* w = waiter.get();
    QObject::connect(socket, &QAbstractSocket::connected, w, [w] { w->settle(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, w, [w] { w->settle(false); });
    QObject::connect(&limit, &QTimer::timeout, w, [w] { w->settle(false); });
    limit.start(m_config.timings.probe);
    socket->connectToHost(address, m_config.castPort);
    // connectToHost can fail before it returns. done() would then have been emitted already, and
    // awaiting it would never resume.
    if (!w->settled) {
        co_await qCoro(w, &ProbeWaiter::done);
    }
    limit.stop();
    // From the wait on, only objects owned by the frame are used and no member, as the provider
    // may no longer exist.
    const bool connected = w->connected;
    socket->abort();
    co_return connected;
}

QCoro::Task<ChromecastDescription> WindowsChromecastDiscoveryProvider::fetchDescription(
    QUrl location) {
    CastHttpRequest request;
    request.url = location;
    // Copied into the frame so that the exchange does not depend on m_config while it is
    // suspended.
    const HttpStageLimits limits = m_config.timings.http;
    try {
        const CastHttpAnswer answer = co_await castHttpExchange(request, limits);
        // A body that is not valid UTF-8 falls through to the empty description, just as a failed
        // request does.
        if (const auto text = strictUtf8(answer.body)) {
            co_return ChromecastDescription::fromXml(*text);
        }
    } catch (const std::exception& error) {
        qCDebug(lcCast).noquote() << "CastService: Chromecast description of" << location.host()
                                  << "not read:" << error.what();
    }
    co_return ChromecastDescription{};
}

QCoro::Task<CastMetadata> WindowsChromecastDiscoveryProvider::fetchEurekaInfo(QUrl location) {
    QUrl url = location;
    // Only the path changes, so the request keeps the scheme, host and port that were checked in
    // the LOCATION.
    url.setPath(QStringLiteral("/setup/eureka_info"));
    CastHttpRequest request;
    request.url = url;
    const HttpStageLimits limits = m_config.timings.http;
    try {
        const CastHttpAnswer answer = co_await castHttpExchange(request, limits);
        co_return readEurekaInfo(answer.body);
    } catch (const std::exception& error) {
        qCDebug(lcCast).noquote() << "CastService: Chromecast eureka of" << location.host()
                                  << "not read:" << error.what();
    }
    co_return CastMetadata{};
}

}  // namespace corvane::cast
