/*
 * Finds receivers, starts a cast on one of them and reports how it is going, by driving one
 * CastService that it owns. A scan gathers device lists until it finishes, fails or runs out of
 * time; a cast connects, loads the media and, on a Chromecast, checks that the media was accepted.
 * Status questions go to the active session, except for DLNA, where the renderer itself is asked
 * over SOAP. The operations are coroutines, so the service may be freed or disposed while they
 * wait, and they test for that before touching members again. disconnect() replaces the
 * CastService so that casting can start afresh, while dispose() is final.
 */
#include "service/cast/player_cast_service.h"

#include <QTimer>
#include <algorithm>

#include <QCoroSignal>
#include <QCoroTimer>

#include "cast/airplay_session.h"
#include "cast/discovery/dlna_discovery_provider.h"
#include "cast/proxy/windows_chromecast_mp4_proxy_transformer.h"
#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"
#include "utils/app_settings.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

using namespace cast;

namespace {

// Used in the SOAPACTION header; it must name the same service as the envelope from
// avTransportInstanceBody.
const QString kAvTransportType = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");

// A Chromecast that opened the receiver but turned the media down.
class RefusedMediaError : public CastError {
public:
    using CastError::CastError;
};

// The stable sort leaves receivers of equal name in the order the library listed them, so they do
// not swap places between updates.
QList<CastDeviceModel> mapAndSort(const QList<CastReceiverDevice>& list) {
    QList<CastDeviceModel> devices;
    for (const auto& device : list) {
        devices.append(CastDeviceModel::fromDevice(device));
    }
    // QString's order is the order of UTF-16 code units: capitals before small letters.
    std::stable_sort(
        devices.begin(), devices.end(),
        [](const CastDeviceModel& a, const CastDeviceModel& b) { return a.name < b.name; });
    return devices;
}

// Position, duration and error stay unset and hasTimeline false: having no session is a state, not
// a failed reading.
CastPlaybackDiagnostic noSessionReading() {
    CastPlaybackDiagnostic reading;
    reading.protocolLabel = QStringLiteral("nenhum");
    reading.state = QStringLiteral("desconectado");
    reading.source = QStringLiteral("sem sessao ativa");
    reading.checkedAt = QDateTime::currentDateTime();
    return reading;
}

// A missing key and an empty value both mean that the device offers no control URL. Other text is
// passed on without a check of its form.
std::optional<QUrl> controlUrlOf(const CastDeviceModel& device) {
    const QString text =
        device.device.metadata.value(QStringLiteral("avTransportControlUrl")).value_or(QString());
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return QUrl(text);
}

}  // namespace

// The rest of the configuration, such as timings and factories, keeps its defaults.
PlayerCastConfig PlayerCastConfig::fromSettings() {
    PlayerCastConfig config;
    config.ssdp = SsdpConfig::fromSettings();
    config.chromecastPort = AppSettings::chromecastPort();
    return config;
}

CastSessionStatusStream::CastSessionStatusStream(CastSession* session, QObject* parent)
    : QObject(parent) {
    // Reports changes from now on; the state the session already has is not emitted. With this as
    // context, the connection ends when the stream is destroyed.
    connect(session, &CastSession::stateChanged, this,
            [this](CastSessionState state) { emit status(castSessionStatusFor(state)); });
    connect(session, &QObject::destroyed, this, &CastSessionStatusStream::ended);
}

PlayerCastService::PlayerCastService(PlayerCastConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
    // createCastService reads m_config, so it can run only once the configuration has been moved
    // in.
    m_service = createCastService();
}

PlayerCastService::~PlayerCastService() {
    // Harmless after an earlier dispose(), which m_disposed turns into an immediate return.
    dispose();
}

// The proxy is shared through instance() and not owned here, so stopping it affects any other user
// of that instance.
WindowsChromecastMp4RangeProxy& PlayerCastService::windowsMp4RangeProxy() {
    return WindowsChromecastMp4RangeProxy::instance();
}

std::unique_ptr<CastService> PlayerCastService::createCastService() {
    std::vector<std::unique_ptr<CastDiscoveryProvider>> providers;
    // A configured provider factory replaces both default providers instead of adding to them.
    if (m_config.providers) {
        providers = m_config.providers();
    } else {
        ChromecastDiscoveryConfig chromecast;
        chromecast.ssdp = m_config.ssdp;
        chromecast.castPort = m_config.chromecastPort;
        chromecast.timings = m_config.chromecastDiscovery;
        providers.push_back(std::make_unique<WindowsChromecastDiscoveryProvider>(chromecast));
        providers.push_back(std::make_unique<DlnaDiscoveryProvider>(m_config.ssdp));
    }
    auto manager = std::make_unique<CastDiscoveryManager>(std::move(providers), m_config.discovery);

    CastSessionFactory factory = m_config.sessions;
    if (!factory) {
        WindowsChromecastMp4RangeProxy* proxy = &windowsMp4RangeProxy();
        const ChromecastTimings chromecastTimings = m_config.chromecastSession;
        const DlnaTimings dlnaTimings = m_config.dlnaSession;
        // Captures copies of the timings and the shared proxy's address, not this, so sessions can
        // be made without reaching back into the PlayerCastService.
        factory = [proxy, chromecastTimings,
                   dlnaTimings](const CastReceiverDevice& device) -> CastSessionPtr {
            switch (device.protocol) {
                case CastProtocol::Dlna:
                    return CastSessionPtr(new DlnaSession(device, dlnaTimings));
                case CastProtocol::AirPlay:
                    return CastSessionPtr(new AirPlaySession(device));
                case CastProtocol::Chromecast:
                    // The Chromecast session is the one that receives a transformer, tied to the
                    // receiver's address and the shared proxy.
                    return CastSessionPtr(new ChromecastSession(
                        device,
                        std::make_unique<WindowsChromecastMp4ProxyTransformer>(device.address,
                                                                               *proxy),
                        chromecastTimings));
            }
            // Reached for a protocol without a case; the result is then no session.
            return nullptr;
        };
    }
    return std::make_unique<CastService>(std::move(manager), std::move(factory));
}

// Returns the last list received before the scan settled. A failure, a timeout or the manager's
// destruction ends the wait without an error, and whatever was found until then is the result.
QCoro::Task<QList<CastDeviceModel>> PlayerCastService::discoverDevices() {
    auto alive = guard(this);
    auto collector = std::make_unique<ScanCollector>();
    ScanCollector* c = collector.get();
    // Becomes null if the manager is destroyed during the wait, which the clean-up below depends
    // on.
    QPointer<CastDiscoveryManager> manager = m_service->discoveryManager();
    if (!manager || m_service->isDisposed()) {
        co_return QList<CastDeviceModel>{};
    }
    QObject::connect(manager, &CastDiscoveryManager::devicesChanged, c,
                     [c](const QList<CastReceiverDevice>& list) {
                         // An update carries the whole list and replaces the previous one; once
                         // settled, the result no longer changes.
                         if (!c->settled) {
                             c->devices = mapAndSort(list);
                         }
                     });
    QObject::connect(manager, &CastDiscoveryManager::failed, c, &ScanCollector::settle);
    QObject::connect(manager, &CastDiscoveryManager::finished, c, &ScanCollector::settle);
    QObject::connect(manager, &QObject::destroyed, c, &ScanCollector::settle);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, c, &ScanCollector::settle);
    // Started before the discovery, so the limit also covers the time taken to start it.
    limit.start(m_config.timings.discoveryLimit);
    m_service->startDiscovery();
    // A signal may settle the collector while startDiscovery is still running. Awaiting done after
    // that would wait for a signal already gone by.
    if (!c->settled) {
        co_await qCoro(c, &ScanCollector::done);
    }
    limit.stop();
    if (manager) {
        manager->disconnect(c);
    }
    // alive is tested before m_service is read, as the object may be gone. Comparing managers
    // covers a disconnect() during the wait: the new CastService has its own manager, whose scan
    // is not this call's to stop.
    if (alive && manager && m_service && manager == m_service->discoveryManager()) {
        m_service->stopDiscovery();
    }
    // The collector belongs to the coroutine frame, so the list can be read even if the service
    // was freed.
    co_return c->devices;
}

// The parameters are taken by value because the coroutine outlives the call expression that
// supplied them.
QCoro::Task<void> PlayerCastService::startCast(CastDeviceModel device, QString streamUrl,
                                               QString title, std::optional<QString> posterUrl,
                                               std::chrono::milliseconds startPosition) {
    // The caller shows the failure's text: no stream credentials may reach it.
    try {
        co_await castTo(std::move(device), std::move(streamUrl), std::move(title),
                        std::move(posterUrl), startPosition);
    } catch (const RefusedMediaError&) {
        throw;  // built with the masked URL already
    } catch (const std::exception& error) {
        // Other exceptions leave as a plain CastError; their own type is lost and their text is
        // masked.
        throw CastError(castrules::redactUrl(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<void> PlayerCastService::castTo(CastDeviceModel device, QString streamUrl,
                                            QString title, std::optional<QString> posterUrl,
                                            std::chrono::milliseconds startPosition) {
    auto alive = guard(this);
    CastSession* session = co_await m_service->connect(device.device);
    // Throws instead of returning, so that the caller does not take an abandoned cast for a
    // started one.
    if (!alive) {
        throw CastError(QStringLiteral("Servico de cast encerrado"));
    }
    // From here the library's one session is this receiver's, whatever the load gives.
    m_sessionDeviceId = device.id;
    const castrules::InferredMediaType inferred = castrules::inferMediaType(streamUrl);
    qCDebug(lcCast).noquote() << QStringLiteral("CastService: source media type=") +
                                     castMediaTypeName(inferred.type) + QStringLiteral(" (") +
                                     inferred.reason + QStringLiteral(") url=") +
                                     castrules::redactUrl(streamUrl);
    CastMedia media;
    media.url = streamUrl;
    media.type = inferred.type;
    media.title = title;
    media.posterUrl = posterUrl;
    // Zero or a negative position leaves the media's own default in place.
    if (startPosition > std::chrono::milliseconds::zero()) {
        media.startPosition = startPosition;
    }
    // The session can be deleted while load is pending, for instance by disconnect(), and a raw
    // pointer would not show it.
    QPointer<CastSession> loading = session;
    co_await session->load(media);
    if (!alive || !loading) {
        throw CastError(QStringLiteral("Servico de cast encerrado"));
    }
    co_await assertChromecastLoadSucceeded(device, streamUrl, inferred);
}

// A finished load does not prove that a Chromecast accepted the media. This waits for the
// configured time, then takes a session that has fallen back to idle as a refusal; any other state
// passes, buffering included.
QCoro::Task<void> PlayerCastService::assertChromecastLoadSucceeded(
    CastDeviceModel device, QString streamUrl, castrules::InferredMediaType inferred) {
    // Other receivers return here and are spared the delay.
    if (device.capability != CastCapability::chromecast) {
        co_return;
    }
    auto alive = guard(this);
    co_await QCoro::sleepFor(m_config.timings.chromecastLoadCheck);
    if (!alive) {
        co_return;
    }
    const CastPlaybackDiagnostic reading = co_await activePlaybackDiagnostic(device);
    // The word comes from castSessionStatusName, so the two must stay in step.
    if (reading.state == QStringLiteral("idle")) {
        // The URL is masked while the text is built, because startCast passes this type on
        // unchanged.
        throw RefusedMediaError(QStringLiteral("Chromecast abriu o receiver, mas recusou a midia "
                                               "(tipo inferido: ") +
                                castMediaTypeName(inferred.type) + QStringLiteral(", url: ") +
                                castrules::redactUrl(streamUrl) + QStringLiteral(")."));
    }
}

// Null without an active session. The stream has no parent, so the caller owns it and ends the
// reports by destroying it.
std::unique_ptr<CastSessionStatusStream> PlayerCastService::activeSessionStatusStream() const {
    CastSession* session = m_service ? m_service->activeSession() : nullptr;
    if (!session) {
        return nullptr;
    }
    return std::make_unique<CastSessionStatusStream>(session);
}

// The local checks come first, so a DLNA renderer is asked over the network only when a connected
// session belongs to this device. For the other receivers the session's own state is enough.
QCoro::Task<bool> PlayerCastService::isActiveSessionAlive(CastDeviceModel device) {
    CastSession* session = m_service ? m_service->activeSession() : nullptr;
    if (!session || session->state() == CastSessionState::disconnected) {
        co_return false;
    }
    // After a failed switch the session belongs to the new receiver: the old cast is gone.
    if (m_sessionDeviceId != device.id) {
        co_return false;
    }
    if (device.capability == CastCapability::dlna) {
        co_return co_await isDlnaTransportActive(device);
    }
    co_return true;
}

// Compares in capitals, and counts a state outside the listed ones as active: PLAYING and
// PAUSED_PLAYBACK give true. A missing or empty state gives false.
QCoro::Task<bool> PlayerCastService::isDlnaTransportActive(CastDeviceModel device) {
    const auto controlUrl = controlUrlOf(device);
    if (!controlUrl) {
        co_return true;  // nothing to ask
    }
    try {
        const QString body =
            co_await sendDlnaAvTransport(QStringLiteral("GetTransportInfo"), *controlUrl);
        const QString state =
            castrules::extractXmlValue(body, QStringLiteral("CurrentTransportState"))
                .value_or(QString())
                .toUpper();
        co_return !(state.isEmpty() || state == QLatin1String("STOPPED") ||
                    state == QLatin1String("NO_MEDIA_PRESENT") ||
                    state == QLatin1String("UNKNOWN"));
    } catch (const std::exception& error) {
        // A failed exchange is logged and counted as not active; the caller gets false, not an
        // exception.
        qCDebug(lcCast).noquote() << "CastService: DLNA state not read:"
                                  << castrules::redactUrl(QString::fromUtf8(error.what()));
    }
    co_return false;
}

// For DLNA the figures come from the renderer, not from the session object, which must still exist
// for the question to be asked.
QCoro::Task<CastPlaybackDiagnostic> PlayerCastService::activePlaybackDiagnostic(
    CastDeviceModel device) {
    QPointer<CastSession> session = m_service ? m_service->activeSession() : nullptr;
    if (!session) {
        co_return noSessionReading();
    }
    if (device.capability == CastCapability::dlna) {
        co_return co_await dlnaPlaybackDiagnostic(device);
    }
    CastPlaybackDiagnostic reading;
    reading.protocolLabel = castProtocolLabel(device.capability);
    reading.state = castSessionStatusName(castSessionStatusFor(session->state()));
    reading.position = session->position();
    reading.duration = session->duration();
    // The session's position and duration are copied even at zero, but a timeline is reported only
    // when one of them is above it.
    reading.hasTimeline = session->position() > std::chrono::milliseconds::zero() ||
                          session->duration() > std::chrono::milliseconds::zero();
    reading.source = QStringLiteral("sessao ") + reading.protocolLabel;
    reading.checkedAt = QDateTime::currentDateTime();
    co_return reading;
}

// Failures are returned inside the reading and not thrown, so a caller that polls gets a dated
// result either way. The state is the renderer's own word, such as PLAYING, not a lower-case name
// from castSessionStatusName.
QCoro::Task<CastPlaybackDiagnostic> PlayerCastService::dlnaPlaybackDiagnostic(
    CastDeviceModel device) {
    CastPlaybackDiagnostic reading;
    reading.protocolLabel = castProtocolLabel(CastCapability::dlna);
    const auto controlUrl = controlUrlOf(device);
    if (!controlUrl) {
        reading.state = QStringLiteral("sem AVTransport");
        reading.source = QStringLiteral("metadata do dispositivo");
        reading.error = QStringLiteral("AVTransport ausente");
        reading.checkedAt = QDateTime::currentDateTime();
        co_return reading;
    }
    reading.source = QStringLiteral("DLNA GetPositionInfo");
    try {
        const QString transport =
            co_await sendDlnaAvTransport(QStringLiteral("GetTransportInfo"), *controlUrl);
        // Both answers are needed before a field is filled: if this exchange fails, the transport
        // state already fetched is dropped too.
        const QString position =
            co_await sendDlnaAvTransport(QStringLiteral("GetPositionInfo"), *controlUrl);
        reading.state =
            castrules::extractXmlValue(transport, QStringLiteral("CurrentTransportState"))
                .value_or(QStringLiteral("desconhecido"));
        // AbsTime stands in only when RelTime is absent, not when it says nothing.
        const auto relTime = castrules::extractXmlValue(position, QStringLiteral("RelTime"));
        // A RelTime of NOT_IMPLEMENTED therefore gives no position, even when AbsTime holds a
        // usable time.
        const auto positionTime = castrules::parseDlnaDuration(
            relTime ? relTime : castrules::extractXmlValue(position, QStringLiteral("AbsTime")));
        const auto durationTime = castrules::parseDlnaDuration(
            castrules::extractXmlValue(position, QStringLiteral("TrackDuration")));
        if (positionTime) {
            reading.position = *positionTime;
        }
        if (durationTime) {
            reading.duration = *durationTime;
        }
        reading.hasTimeline = positionTime.has_value() || durationTime.has_value();
    } catch (const std::exception& error) {
        reading.state = QStringLiteral("falha na leitura");
        // Clears what the try block may have set, so a failed reading does not carry a timeline
        // beside its error.
        reading.position.reset();
        reading.duration.reset();
        reading.hasTimeline = false;
        reading.error = castrules::redactUrl(QString::fromUtf8(error.what()));
    }
    reading.checkedAt = QDateTime::currentDateTime();
    co_return reading;
}

// Posts one action and returns the answer's body as text. The arguments are copies held by the
// coroutine frame, so they last through the exchange.
QCoro::Task<QString> PlayerCastService::sendDlnaAvTransport(QString action, QUrl controlUrl) {
    CastHttpRequest request;
    request.url = controlUrl;
    request.verb = "POST";
    // The inner quotes are part of the SOAPACTION value, which joins service type and action with
    // "#", as in "...AVTransport:1#GetPositionInfo".
    request.headers = {
        {"content-type", "text/xml; charset=\"utf-8\""},
        {"SOAPACTION", "\"" + kAvTransportType.toUtf8() + "#" + action.toUtf8() + "\""},
    };
    request.body = castrules::avTransportInstanceBody(action);
    // Copied before the wait, so nothing is read from the service after it resumes.
    const HttpStageLimits limits = m_config.timings.soap;
    // A client of its own for every exchange, closed on every road.
    const CastHttpAnswer answer = co_await castHttpExchange(request, limits);
    // The body of an error answer is dropped; a status of 500 becomes the message "HTTP 500".
    if (answer.status > 399) {
        throw CastError(QStringLiteral("HTTP ") + QString::number(answer.status));
    }
    co_return QString::fromUtf8(answer.body);
}

// Ends the current session and leaves the object ready for another cast. The order matters: the
// old service is wound down first, then the proxy its Chromecast sessions may be using is stopped,
// and then the replacement is built.
QCoro::Task<void> PlayerCastService::disconnect() {
    if (m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    co_await m_service->disposeAndWait();
    // Closing the player may have disposed or freed the service meanwhile.
    if (!alive || m_disposed) {
        co_return;
    }
    windowsMp4RangeProxy().stop();
    m_service = createCastService();
    // The new service has no session yet, so the old receiver's id must not be matched against the
    // next one.
    m_sessionDeviceId.clear();
}

void PlayerCastService::dispose() {
    if (m_disposed) {
        return;
    }
    // Set before the service is disposed, so a nested call returns at once and a waiting
    // disconnect() sees it on resuming and builds no new service.
    m_disposed = true;
    if (m_service) {
        // m_service is disposed but not released, so discoverDevices can still ask it isDisposed()
        // and return an empty list.
        m_service->dispose();
    }
    windowsMp4RangeProxy().stop();
}

}  // namespace corvane
