/*
 * Drives one Chromecast from connection to goodbye: it opens the channel, launches the media app,
 * loads media and follows playback. connect() has to succeed before load(), because it obtains
 * m_transportId. Both suspend on a CastWait in their own coroutine frame, which onMessage(),
 * lose() or disconnect() settles through m_launchWait or m_loadWait. Media statuses, pushed or
 * polled, update the state, time and rate that position() works from. m_ended is set once, by
 * lose() or disconnect(), and never cleared; from then on messages are ignored and the object
 * cannot be used again.
 */
#include "cast/chromecast/chromecast_session.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

#include "cast/chromecast/cast_status.h"

#include "utils/app_settings.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane::cast {

using nlohmann::ordered_json;

namespace {

const QString kNotConnected = QStringLiteral("Sessao Chromecast nao conectada");
const QString kLost = QStringLiteral("Conexao com o Chromecast perdida");

// The names the launch answer's texts are kept under.
const QString kSessionIdKey = QStringLiteral("sessionId");
const QString kTransportIdKey = QStringLiteral("transportId");

}  // namespace

QString chromecastContentType(CastMediaType type) {
    switch (type) {
        case CastMediaType::hls:
            return QStringLiteral("application/x-mpegURL");
        case CastMediaType::mp4:
            return QStringLiteral("video/mp4");
        case CastMediaType::mkv:
            return QStringLiteral("video/x-matroska");
        case CastMediaType::mpegTs:
            return QStringLiteral("video/mp2t");
    }
    // Reached only by a value outside the enumerators; it is sent as MP4.
    return QStringLiteral("video/mp4");
}

std::optional<CastSessionState> sessionStateForPlayerState(const QString& playerState) {
    if (playerState == QStringLiteral("IDLE")) {
        return CastSessionState::idle;
    }
    if (playerState == QStringLiteral("PLAYING")) {
        return CastSessionState::playing;
    }
    if (playerState == QStringLiteral("PAUSED")) {
        return CastSessionState::paused;
    }
    if (playerState == QStringLiteral("BUFFERING")) {
        return CastSessionState::buffering;
    }
    if (playerState == QStringLiteral("LOADING")) {
        return CastSessionState::loading;
    }
    // Unknown or empty text gives none, and onMediaStatus() then leaves the state as it was.
    return std::nullopt;
}

ChromecastSession::ChromecastSession(CastReceiverDevice device,
                                     std::unique_ptr<CastMediaTransformer> transformer,
                                     ChromecastTimings timings, QObject* parent)
    : CastSession(parent),
      m_device(std::move(device)),
      m_transformer(std::move(transformer)),
      m_timings(timings) {
    // load() calls the transformer without a null test, so a missing one is replaced here.
    if (!m_transformer) {
        m_transformer = std::make_unique<DefaultCastMediaTransformer>();
    }
    // Only the interval is set; onMediaStatus() starts the timer once there is a media session to
    // ask about.
    m_pollTimer.setInterval(m_timings.statusPoll);
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, &ChromecastSession::pollStatus);
}

ChromecastSession::~ChromecastSession() = default;

void ChromecastSession::setState(CastSessionState state) {
    // Repeated statuses with the same player state emit nothing.
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

std::chrono::milliseconds ChromecastSession::position() const {
    double seconds = m_currentTime;
    if (m_state == CastSessionState::playing && m_statusClock.isValid()) {
        // The receiver's time is carried forward only while playing: 60 s reported 4 s ago at rate
        // 1.5 gives 66 s. In other states the last reported time stands still.
        seconds += static_cast<double>(m_statusClock.elapsed()) / 1000.0 * m_playbackRate;
    }
    // The time and rate were range-checked when read; the clamp keeps the conversion
    // defined however long the status is left to advance.
    return std::chrono::milliseconds(
        std::llround(std::clamp(seconds, 0.0, kMaxCastSeconds) * 1000.0));
}

QCoro::Task<void> ChromecastSession::connect() {
    // The session can be deleted while the coroutine is suspended, so alive is tested after each
    // co_await before any member is touched.
    auto alive = guard(this);
    // m_started is never reset: after a failed connect a new session object is needed.
    if (m_started || m_ended) {
        throw CastError(QStringLiteral("Sessao Chromecast ja usada"));
    }
    m_started = true;
    setState(CastSessionState::connecting);

    // Only the address of the record that discovery found; never a name to resolve.
    const QHostAddress address(m_device.address);
    if (address.isNull()) {
        lose(QStringLiteral("no address"));
        throw CastError(QStringLiteral("Chromecast sem endereco IP"));
    }
    m_channel = new CastChannel(m_timings.channel, this);
    QObject::connect(m_channel, &CastChannel::messageReceived, this, &ChromecastSession::onMessage);
    QObject::connect(m_channel, &CastChannel::lost, this, &ChromecastSession::lose);
    try {
        // Port 0 means the record gave none, and the configured port is used.
        co_await m_channel->open(
            address, m_device.port != 0 ? m_device.port : AppSettings::chromecastPort());
    } catch (const CastError&) {
        // If the channel's lost() already ended the session, this second lose() returns at once.
        if (alive) {
            lose(QStringLiteral("connect failed"));
        }
        throw;
    }
    if (!alive) {
        co_return;
    }
    // disconnect() may have ended the session while open() was suspended, even though open()
    // itself returned normally.
    if (m_ended) {
        throw CastError(kLost);
    }

    CastWait launched;
    // The wait and its request id are in place before LAUNCH goes out, so the answer finds them.
    m_launchWait = &launched;
    m_launchRequestId = m_channel->nextRequestId();
    m_channel->send(kCastPlatformId, castns::receiver,
                    ordered_json{{"type", "LAUNCH"},
                                 {"appId", kDefaultMediaReceiverAppId.toStdString()},
                                 {"requestId", m_launchRequestId}});
    const bool settled = co_await launched.wait(m_timings.launch);
    if (!alive) {
        co_return;
    }
    // The pointer must not outlive the local it points to. Clearing it also switches
    // onReceiverStatus() from looking for the launched app to checking that our session is still
    // listed.
    m_launchWait = nullptr;
    if (!settled) {
        lose(QStringLiteral("launch timed out"));
        throw CastError(QStringLiteral("Chromecast nao abriu o receiver de midia a tempo"));
    }
    // Covers a refused launch as well as kLost from lose() or disconnect(); in the latter case the
    // lose() below does nothing.
    if (launched.error()) {
        lose(QStringLiteral("launch failed"));
        throw CastError(*launched.error());
    }
    m_appSessionId = launched.text(kSessionIdKey);
    m_transportId = launched.text(kTransportIdKey);
    // The CONNECT sent by open() reached the platform only; the app's transport needs its own
    // virtual connection before it takes media messages.
    m_channel->send(m_transportId, castns::connection, ordered_json{{"type", "CONNECT"}});
    qCDebug(lcCast) << "CastService: Chromecast receiver app running, session" << m_appSessionId;
    setState(CastSessionState::connected);
}

QCoro::Task<void> ChromecastSession::load(CastMedia media) {
    auto alive = guard(this);
    // m_transportId stays empty until connect() has succeeded.
    if (m_ended || m_transportId.isEmpty()) {
        throw CastError(kNotConnected);
    }
    // No polling for the old media during the load; a later status with a media session that is
    // not idle starts it again.
    m_pollTimer.stop();
    setState(CastSessionState::loading);

    CastTransformedMedia sent;
    try {
        sent = co_await m_transformer->transform(media);
    } catch (const CastError&) {
        // Without the m_ended test a failed transform would turn a disconnected session back to
        // idle.
        if (alive && !m_ended) {
            setState(CastSessionState::idle);
        }
        throw;
    } catch (const std::exception& error) {
        if (alive && !m_ended) {
            setState(CastSessionState::idle);
        }
        // The cause goes to the log only; the caller gets a general CastError. A CastError from
        // the transformer took the branch above and keeps its own text.
        qCDebug(lcCast).noquote() << "CastService: Chromecast media transform failed:"
                                  << error.what();
        throw CastError(QStringLiteral("Falha ao preparar a midia para o Chromecast"));
    }
    if (!alive) {
        co_return;
    }
    if (m_ended) {
        throw CastError(kLost);
    }
    // The transformed URL is checked, not the one in media, since it is the one the receiver
    // fetches. StrictMode refuses malformed text instead of repairing it.
    const QUrl url(sent.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        setState(CastSessionState::idle);
        throw CastError(QStringLiteral("Midia recusada: o Chromecast so recebe http ou https"));
    }

    ordered_json metadata = {{"metadataType", 0}, {"title", media.title.toStdString()}};
    if (media.posterUrl && !media.posterUrl->isEmpty()) {
        // The nested braces make a list with one object, {"url": ...}.
        metadata["images"] = ordered_json::array({{{"url", media.posterUrl->toStdString()}}});
    }
    const int requestId = m_channel->nextRequestId();
    ordered_json payload = {{"type", "LOAD"},
                            {"requestId", requestId},
                            {"media",
                             {{"contentId", sent.url.toStdString()},
                              {"streamType", "BUFFERED"},
                              {"contentType", chromecastContentType(sent.type).toStdString()},
                              {"metadata", metadata}}},
                            {"autoplay", true}};
    if (media.startPosition && media.startPosition->count() > 0) {
        // Seconds for the receiver: 90500 ms become 90.5. Without a start position above zero the
        // member is left out.
        payload["currentTime"] = static_cast<double>(media.startPosition->count()) / 1000.0;
    }

    // A load still waiting is answered by nothing now.
    if (m_loadWait) {
        // The coroutine that owns the old wait finds this error and throws it to its own caller.
        m_loadWait->fail(QStringLiteral("LOAD substituido por outro"));
    }
    CastWait loaded;
    m_loadWait = &loaded;
    m_loadRequestId = requestId;
    m_channel->send(m_transportId, castns::media, payload);
    const bool settled = co_await loaded.wait(m_timings.load);
    if (!alive) {
        co_return;
    }
    // A newer load() may have put its own wait here; clearing that would leave it unanswered until
    // its limit.
    if (m_loadWait == &loaded) {
        m_loadWait = nullptr;
        m_loadRequestId = 0;
    }
    if (!settled || loaded.error()) {
        // A status received meanwhile may already have moved the state on, so only a state still
        // at loading goes back to idle.
        if (!m_ended && m_state == CastSessionState::loading) {
            setState(CastSessionState::idle);
        }
        throw CastError(!settled ? QStringLiteral("Chromecast nao respondeu ao LOAD")
                                 : *loaded.error());
    }
}

void ChromecastSession::onMessage(const CastJsonMessage& message) {
    if (m_ended) {
        return;
    }
    const QString type = castMessageType(message.payload);
    if (message.nameSpace == castns::connection) {
        // Only the platform or our app's transport can end the session. The empty test keeps a
        // message with an empty sourceId from matching before the launch is done.
        if (type == QStringLiteral("CLOSE") &&
            (message.sourceId == kCastPlatformId ||
             (!m_transportId.isEmpty() && message.sourceId == m_transportId))) {
            lose(QStringLiteral("CLOSE from ") + message.sourceId);
        }
        return;
    }
    if (message.nameSpace == castns::receiver) {
        if (type == QStringLiteral("RECEIVER_STATUS")) {
            onReceiverStatus(message.payload);
        } else if (type == QStringLiteral("LAUNCH_ERROR") && m_launchWait &&
                   castRequestId(message.payload) == m_launchRequestId) {
            // Only an error carrying our LAUNCH's id counts; a launch requested by someone else
            // may fail without touching this one.
            m_launchWait->fail(QStringLiteral("Chromecast recusou abrir o receiver de midia"));
        }
        return;
    }
    if (message.nameSpace == castns::media && !m_transportId.isEmpty() &&
        message.sourceId == m_transportId) {
        if (type == QStringLiteral("MEDIA_STATUS")) {
            // The status is applied first, so load() resumes with the state already current. It
            // can emit stateChanged, and a listener may end the session there, hence the m_ended
            // test that follows.
            onMediaStatus(message.payload);
            if (!m_ended && m_loadWait && m_loadRequestId != 0 &&
                castRequestId(message.payload) == m_loadRequestId) {
                // Only the status that answers the LOAD settles it; polled or unasked ones just
                // refresh the fields. A missing id reads as 0, which the m_loadRequestId test
                // keeps from matching.
                m_loadWait->succeed(CastWait::Texts{});
            }
        } else if ((type == QStringLiteral("LOAD_FAILED") ||
                    type == QStringLiteral("LOAD_CANCELLED") ||
                    type == QStringLiteral("INVALID_REQUEST")) &&
                   m_loadWait && m_loadRequestId != 0 &&
                   castRequestId(message.payload) == m_loadRequestId) {
            m_loadWait->fail(QStringLiteral("Chromecast recusou o LOAD (") + type +
                             QStringLiteral(")"));
        }
    }
}

void ChromecastSession::onReceiverStatus(const ordered_json& payload) {
    const QList<CastApplication> apps = readReceiverApplications(payload);
    // While launching, the app is recognised by its appId and not by requestId, so any status
    // listing it with both ids will do. Statuses without it are passed over, as the app may not be
    // up yet.
    if (m_launchWait) {
        for (const auto& app : apps) {
            if (app.appId == kDefaultMediaReceiverAppId && !app.sessionId.isEmpty() &&
                !app.transportId.isEmpty()) {
                m_launchWait->succeed(CastWait::Texts{{kSessionIdKey, app.sessionId},
                                                      {kTransportIdKey, app.transportId}});
                return;
            }
        }
        return;
    }
    // Until the launch has given a session id there is nothing to look for, and every status would
    // seem to lack it.
    if (m_appSessionId.isEmpty()) {
        return;
    }
    for (const auto& app : apps) {
        if (app.sessionId == m_appSessionId) {
            return;
        }
    }
    // An empty or unreadable application list ends up here too, since no entry matches.
    lose(QStringLiteral("receiver status without our session"));
}

void ChromecastSession::onMediaStatus(const ordered_json& payload) {
    const CastMediaStatus status = readMediaStatus(payload);
    if (status.kind == CastMediaStatus::Kind::NoSession) {
        // No media session any more (a status between two loads says the same).
        if (m_mediaSessionId != 0 && !m_loadWait) {
            // With the id at 0, a pollStatus() call would send nothing and stop the timer.
            m_mediaSessionId = 0;
            m_pollTimer.stop();
            setState(CastSessionState::idle);
        }
        return;
    }
    if (status.kind == CastMediaStatus::Kind::Unreadable) {
        return;
    }
    if (status.mediaSessionId) {
        // Each field replaces the old value only when present, so a partial status keeps the
        // duration, rate and time read earlier.
        m_mediaSessionId = *status.mediaSessionId;
    }
    if (status.currentTime) {
        m_currentTime = *status.currentTime;
        // The clock restarts together with the time; otherwise position() would add seconds the
        // new time already contains.
        m_statusClock.start();
    }
    if (status.playbackRate) {
        m_playbackRate = *status.playbackRate;
    }
    if (status.duration) {
        m_duration = *status.duration;
    }
    const auto state = sessionStateForPlayerState(status.playerState);
    if (state) {
        if (*state == CastSessionState::idle) {
            qCDebug(lcCast).noquote()
                << "CastService: Chromecast media idle"
                << (status.idleReason.isEmpty() ? QStringLiteral("-") : status.idleReason);
        }
        setState(*state);
    }
    // Polling runs while the receiver keeps a media session; an idle player has none.
    if (m_mediaSessionId != 0 && state != CastSessionState::idle) {
        // A running timer is left alone: start() would begin the interval again, and frequent
        // statuses could put off the poll for good. An unknown player state counts as not idle
        // here.
        if (!m_pollTimer.isActive()) {
            m_pollTimer.start();
        }
    } else if (state == CastSessionState::idle) {
        m_pollTimer.stop();
    }
}

void ChromecastSession::pollStatus() {
    if (m_ended || !m_channel || m_mediaSessionId == 0) {
        m_pollTimer.stop();
        return;
    }
    // The answer comes back as a MEDIA_STATUS whose id matches no load, so it only refreshes the
    // fields.
    m_channel->send(m_transportId, castns::media,
                    ordered_json{{"type", "GET_STATUS"},
                                 {"mediaSessionId", m_mediaSessionId},
                                 {"requestId", m_channel->nextRequestId()}});
}

void ChromecastSession::lose(const QString& reason) {
    if (m_ended) {
        return;
    }
    // Set before anything is emitted, so a listener calling back into lose() or disconnect() finds
    // the session already ended.
    m_ended = true;
    m_pollTimer.stop();
    if (m_launchWait) {
        // The suspended connect() wakes with this error at once instead of sitting out its limit.
        m_launchWait->fail(kLost);
    }
    if (m_loadWait) {
        m_loadWait->fail(kLost);
    }
    if (m_channel) {
        // Already closed when the channel itself was lost; otherwise dropped at once.
        m_channel->disconnect(this);
        m_channel->abort();
    }
    qCDebug(lcCast).noquote() << "CastService: Chromecast session ended:" << reason;
    setState(CastSessionState::disconnected);
    emit disconnected();
}

QCoro::Task<void> ChromecastSession::disconnect() {
    auto alive = guard(this);
    if (m_ended) {
        co_return;
    }
    if (!m_channel || !m_channel->isOpen()) {
        // With no open channel there is nobody to send STOP or CLOSE to, so the session ends as a
        // lost one does.
        lose(QStringLiteral("disconnect"));
        co_return;
    }
    // Set before the suspension below, so a second disconnect() or a late lose() returns without
    // emitting disconnected() again.
    m_ended = true;
    m_pollTimer.stop();
    if (m_launchWait) {
        m_launchWait->fail(kLost);
    }
    if (m_loadWait) {
        m_loadWait->fail(kLost);
    }
    // This is QObject's disconnect on the channel: its messages and lost() no longer reach the
    // session while the last frames go out.
    m_channel->disconnect(this);
    // Stop our app on the TV (the user asked to stop casting), then close the virtual
    // connections, the transport's first.
    if (!m_appSessionId.isEmpty()) {
        // Left out when the launch never finished, as there is no session id to name.
        m_channel->send(kCastPlatformId, castns::receiver,
                        ordered_json{{"type", "STOP"},
                                     {"sessionId", m_appSessionId.toStdString()},
                                     {"requestId", m_channel->nextRequestId()}});
    }
    if (!m_transportId.isEmpty()) {
        m_channel->send(m_transportId, castns::connection, ordered_json{{"type", "CLOSE"}});
    }
    m_channel->send(kCastPlatformId, castns::connection, ordered_json{{"type", "CLOSE"}});
    // A close that fails changes nothing for the user: the session still reports itself
    // disconnected below.
    try {
        co_await m_channel->close();
    } catch (...) {
    }
    if (!alive) {
        co_return;
    }
    qCDebug(lcCast) << "CastService: Chromecast session disconnected";
    setState(CastSessionState::disconnected);
    emit disconnected();
}

}  // namespace corvane::cast
