/*
 * Controls playback on a DLNA renderer through AVTransport actions. connect() must succeed before
 * load(), which stops what is playing, sets the new URI, starts it, seeks if asked and then starts
 * the poll timer; from there poll() keeps state, position and duration current. The methods are
 * coroutines that can overlap, and disconnect() or destruction may happen while one is suspended.
 * After a wait they therefore check the guard before touching members, and m_closed before
 * changing the state.
 */
#include "cast/dlna/dlna_session.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <QCoroTimer>

#include "cast/dlna/dlna_description.h"
#include "cast/dlna/dlna_soap.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "utils/redact.h"

namespace corvane::cast {

namespace {

const QString kNoAnswer = QStringLiteral("Renderer DLNA nao respondeu");
const QString kClosed = QStringLiteral("Sessao DLNA encerrada");

}  // namespace

// An unknown value gives none rather than a default, so callers keep the state they have.
std::optional<CastSessionState> sessionStateForTransport(const QString& transportState) {
    const QString state = transportState.trimmed().toUpper();
    if (state == QStringLiteral("PLAYING")) {
        return CastSessionState::playing;
    }
    if (state == QStringLiteral("PAUSED_PLAYBACK") || state == QStringLiteral("PAUSED_RECORDING")) {
        return CastSessionState::paused;
    }
    if (state == QStringLiteral("TRANSITIONING")) {
        return CastSessionState::buffering;
    }
    if (state == QStringLiteral("STOPPED") || state == QStringLiteral("NO_MEDIA_PRESENT")) {
        return CastSessionState::idle;
    }
    return std::nullopt;
}

DlnaSession::DlnaSession(CastReceiverDevice device, DlnaTimings timings, QObject* parent)
    : CastSession(parent), m_device(std::move(device)), m_timings(timings) {
    // The timer is only connected here; load() starts it once an item is playing or starting.
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
}

DlnaSession::~DlnaSession() = default;

// Repeated polls with the same result emit no signal, since only a change is reported.
void DlnaSession::setState(CastSessionState state) {
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

// Called again after waits as well as at the start, because disconnect() can run while a method is
// suspended.
void DlnaSession::ensureOpen() const {
    if (m_closed) {
        throw CastError(kClosed);
    }
}

QCoro::Task<QHash<QString, QString>> DlnaSession::send(QString action,
                                                       QList<QPair<QString, QString>> args) {
    // The instance comes first in every action's arguments; callers pass only those that follow
    // it.
    args.prepend(qMakePair(QStringLiteral("InstanceID"), QStringLiteral("0")));
    // URL and limits are copied into the frame, so the exchange does not read a session that was
    // destroyed meanwhile. m_closed is not checked here, which lets disconnect() send its Stop.
    const QUrl url = m_controlUrl;
    const HttpStageLimits limits = m_timings.soap;
    auto values = co_await sendAvTransportAction(url, action, args, limits);
    co_return values;
}

QCoro::Task<void> DlnaSession::connect() {
    auto alive = guard(this);
    ensureOpen();
    setState(CastSessionState::connecting);
    const QUrl control(
        m_device.metadata.value(QStringLiteral("avTransportControlUrl")).value_or(QString()),
        QUrl::StrictMode);
    // Missing metadata gives an empty URL, which fails this check as well. Requests therefore go
    // only to the address the device was found at.
    if (!isHttpUrlOnHost(control, QHostAddress(m_device.address))) {
        setState(CastSessionState::disconnected);
        throw CastError(QStringLiteral("Renderer DLNA sem AVTransport"));
    }
    m_controlUrl = control;
    try {
        // The answer's content is not used: that the renderer replies without an error is the test
        // of the connection.
        co_await send(QStringLiteral("GetTransportInfo"), SoapArguments());
    } catch (...) {
        if (alive) {
            setState(CastSessionState::disconnected);
        }
        throw;
    }
    if (!alive) {
        co_return;
    }
    // If disconnect() ran during the request, this throws instead of marking a closed session as
    // connected.
    ensureOpen();
    m_connected = true;
    setState(CastSessionState::connected);
}

QCoro::Task<void> DlnaSession::load(CastMedia media) {
    auto alive = guard(this);
    ensureOpen();
    if (!m_connected) {
        throw CastError(QStringLiteral("Sessao DLNA nao conectada"));
    }
    // Checked before anything is stopped, so refused media leaves current playback and polling as
    // they were.
    const QUrl url(media.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        throw CastError(QStringLiteral("Midia recusada: o renderer DLNA so recebe http ou https"));
    }
    // Keeps the timer from starting polls that would report the old item's state in the middle of
    // the load.
    m_pollTimer.stop();
    setState(CastSessionState::loading);

    try {
        co_await send(QStringLiteral("Stop"), SoapArguments());
    } catch (const std::exception& error) {
        // A renderer with nothing loaded may refuse to stop; that is no reason to fail.
        qCDebug(lcCast).noquote() << "CastService: DLNA Stop before load ignored:"
                                  << describeUrlsIn(QString::fromUtf8(error.what()));
    }
    if (!alive) {
        co_return;
    }
    ensureOpen();

    try {
        const SoapArguments setUri = {
            {QStringLiteral("CurrentURI"), media.url},
            {QStringLiteral("CurrentURIMetaData"), didlLiteMetadata(media)}};
        co_await send(QStringLiteral("SetAVTransportURI"), setUri);
        if (!alive) {
            co_return;
        }
        ensureOpen();
        const SoapArguments play = {{QStringLiteral("Speed"), QStringLiteral("1")}};
        co_await send(QStringLiteral("Play"), play);
    } catch (...) {
        // After a disconnect() the state is already on its way to disconnected and must not go
        // back to idle.
        if (alive && !m_closed) {
            setState(CastSessionState::idle);
        }
        throw;
    }
    if (!alive) {
        co_return;
    }
    ensureOpen();
    setState(CastSessionState::buffering);

    const auto start = media.startPosition;
    if (start && start->count() > 0) {
        // The seek waits for actual playback. Neither a renderer that takes too long nor a failed
        // seek fails the load; the item then simply plays from where it is.
        const bool playing = co_await waitUntilPlaying();
        if (!alive) {
            co_return;
        }
        ensureOpen();
        if (!playing) {
            qCDebug(lcCast) << "CastService: DLNA renderer not playing in time; start position"
                            << "not applied";
        } else {
            // Fractions are cut off, not rounded: a start at 90.5 seconds seeks to 90.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*start);
            try {
                const SoapArguments seek = {{QStringLiteral("Unit"), QStringLiteral("REL_TIME")},
                                            {QStringLiteral("Target"), formatDlnaTime(seconds)}};
                co_await send(QStringLiteral("Seek"), seek);
            } catch (const std::exception& error) {
                qCDebug(lcCast).noquote() << "CastService: DLNA Seek failed:"
                                          << describeUrlsIn(QString::fromUtf8(error.what()));
            }
            if (!alive) {
                co_return;
            }
            ensureOpen();
        }
    }
    m_pollTimer.start(m_timings.statePoll);
}

// Polls the transport until it reports playing and passes on other known states along the way.
// False means that time ran out or the session was closed or destroyed, so the caller has to check
// which.
QCoro::Task<bool> DlnaSession::waitUntilPlaying() {
    auto alive = guard(this);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        try {
            const auto info = co_await send(QStringLiteral("GetTransportInfo"), SoapArguments());
            if (!alive || m_closed) {
                co_return false;
            }
            const auto state = sessionStateForTransport(info.value("CurrentTransportState"));
            if (state) {
                setState(*state);
            }
            if (state == CastSessionState::playing) {
                co_return true;
            }
        } catch (const std::exception&) {
            // While the session lives, a failed request counts as "not playing yet" and is
            // repeated until time runs out.
            if (!alive || m_closed) {
                co_return false;
            }
        }
        // Gives up when the next pause would end past the limit. With a wait of 10000 ms and a
        // pause of 500, 9500 elapsed still allows another round and 9600 does not.
        if (clock.elapsed() + m_timings.playingPoll.count() > m_timings.playingWait.count()) {
            co_return false;
        }
        co_await QCoro::sleepFor(m_timings.playingPoll);
        if (!alive || m_closed) {
            co_return false;
        }
    }
}

QCoro::Task<void> DlnaSession::poll() {
    // A request can outlast the timer's interval; skipping the tick keeps polls from piling up on
    // a slow renderer.
    if (m_polling || m_closed) {
        co_return;
    }
    auto alive = guard(this);
    m_polling = true;
    try {
        const auto info = co_await send(QStringLiteral("GetTransportInfo"), SoapArguments());
        // m_polling is left alone here, as it went with the session.
        if (!alive) {
            co_return;
        }
        const auto position = co_await send(QStringLiteral("GetPositionInfo"), SoapArguments());
        if (!alive) {
            co_return;
        }
        // Applied only after both answers have arrived, and not once the session was closed, or
        // the old playback state would replace disconnected.
        if (!m_closed) {
            if (const auto state = sessionStateForTransport(info.value("CurrentTransportState"))) {
                setState(*state);
            }
            // A position or duration that cannot be parsed becomes 0 rather than keeping the
            // previous reading.
            m_position =
                parseDlnaTime(position.value("RelTime")).value_or(std::chrono::milliseconds(0));
            m_duration = parseDlnaTime(position.value("TrackDuration"))
                             .value_or(std::chrono::milliseconds(0));
        }
    } catch (const std::exception& error) {
        // A reading that fails says nothing about the renderer: losing it for good is for
        // the player's watchdog to find.
        if (!alive) {
            co_return;
        }
        qCDebug(lcCast).noquote() << "CastService: DLNA state poll failed:"
                                  << describeUrlsIn(QString::fromUtf8(error.what()));
    }
    // Reached after a logged failure too; otherwise one failed poll would block those that follow.
    m_polling = false;
}

QCoro::Task<void> DlnaSession::disconnect() {
    if (m_closed) {
        co_return;
    }
    auto alive = guard(this);
    // Set before the first wait, so a second call returns at once and a suspended load() throws at
    // its next ensureOpen().
    m_closed = true;
    m_pollTimer.stop();
    // A session that never connected has nothing to stop. Failures are swallowed so that the state
    // change and disconnected() below still happen.
    if (m_connected) {
        try {
            co_await send(QStringLiteral("Stop"), SoapArguments());
        } catch (const std::exception& error) {
            qCDebug(lcCast).noquote()
                << "CastService: DLNA Stop on disconnect failed:" << error.what();
        } catch (...) {
        }
    }
    if (!alive) {
        co_return;
    }
    m_connected = false;
    setState(CastSessionState::disconnected);
    emit disconnected();
}

}  // namespace corvane::cast
