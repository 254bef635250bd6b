/*
 * Carries JSON messages to and from a Chromecast over one TLS socket. open() performs the
 * handshake, then sends CONNECT and starts the ping and silence timers; from then on incoming
 * bytes pass through the frame reader to onMessage, which answers heartbeats itself and emits the
 * rest. m_open permits sending, while m_finished marks the end for good. A broken connection ends
 * in lose(), which emits lost, whereas abort() and close() end the channel without that signal.
 */
#include "cast/chromecast/cast_channel.h"

#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSslConfiguration>

#include <QCoroSignal>

#include "cast/cast_receiver.h"
#include "cast/chromecast/cast_wait.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane::cast {

using nlohmann::ordered_json;

// The sender id is drawn once per channel, from sender-0 to sender-999999999, and goes out with
// every message.
CastChannel::CastChannel(CastChannelTimings timings, QObject* parent)
    : QObject(parent),
      m_timings(timings),
      m_senderId(QStringLiteral("sender-") +
                 QString::number(QRandomGenerator::system()->bounded(1000000000u))) {
    m_pingTimer.setInterval(m_timings.ping);
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setInterval(m_timings.silence);
    QObject::connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        send(kCastPlatformId, castns::heartbeat, ordered_json{{"type", "PING"}});
    });
    // Fires only if no message has restarted it for the whole silence interval. That interval
    // needs to be longer than the ping interval, or a quiet link could be given up before a PONG
    // had a chance to arrive.
    QObject::connect(&m_silenceTimer, &QTimer::timeout, this,
                     [this] { lose(QStringLiteral("heartbeat silence")); });
}

CastChannel::~CastChannel() {
    m_finished = true;
    if (m_socket) {
        // Cuts the handlers first, because abort() can emit disconnected and would otherwise call
        // into an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void CastChannel::stopTimers() {
    m_pingTimer.stop();
    m_silenceTimer.stop();
}

QCoro::Task<void> CastChannel::open(QHostAddress address, quint16 port) {
    auto alive = guard(this);
    // m_socket is never reset, so a channel can be opened once; another attempt needs a new
    // CastChannel.
    if (m_socket || m_finished) {
        throw CastError(QStringLiteral("Canal Chromecast ja usado"));
    }
    auto* socket = new QSslSocket(this);
    m_socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    // A frame is at most 64 KiB: that bounds what the socket holds for the reader.
    socket->setReadBufferSize(4 + kCastMaxFrameLength);
    QSslConfiguration config = socket->sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(config);

    // Turns three possible signals into one result to wait for. The empty object carries no data;
    // only success or failure matters here.
    CastWait opened;
    QObject::connect(socket, &QSslSocket::encrypted, &opened,
                     [&opened] { opened.succeed(ordered_json::object()); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &opened,
                     [&opened](QAbstractSocket::SocketError) {
                         opened.fail(QStringLiteral("Chromecast nao aceitou a conexao"));
                     });
    QObject::connect(socket, &QAbstractSocket::disconnected, &opened,
                     [&opened] { opened.fail(QStringLiteral("Chromecast encerrou a conexao")); });
    socket->connectToHostEncrypted(address.toString(), port);
    const bool settled = co_await opened.wait(m_timings.connect);
    // The channel may have been destroyed during the handshake, so this test comes before any
    // member is touched.
    if (!alive) {
        co_return;
    }
    // Covers a timeout, a socket error and an abort() or close() made while the handshake was
    // running. Setting m_finished keeps the failed channel from being used again.
    if (!settled || opened.error() || m_finished) {
        m_finished = true;
        socket->disconnect(this);
        socket->abort();
        throw CastError(!settled
                            ? QStringLiteral("Chromecast nao respondeu a tempo")
                            : opened.error().value_or(QStringLiteral("Canal Chromecast fechado")));
    }

    // These handlers are attached only after the handshake, so a connection failure is reported by
    // the exception from open() and not by lost as well.
    QObject::connect(socket, &QIODevice::readyRead, this, &CastChannel::onReadyRead);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError error) {
                         lose(QStringLiteral("socket error %1").arg(int(error)));
                     });
    QObject::connect(socket, &QAbstractSocket::disconnected, this,
                     [this] { lose(QStringLiteral("closed by the receiver")); });
    // Must come before the CONNECT below, since send() silently drops messages while m_open is
    // false.
    m_open = true;
    send(kCastPlatformId, castns::connection, ordered_json{{"type", "CONNECT"}});
    m_pingTimer.start();
    m_silenceTimer.start();
    // Bytes that came with the handshake.
    if (socket->bytesAvailable() > 0) {
        onReadyRead();
    }
}

void CastChannel::send(const QString& destinationId, const QString& nameSpace,
                       const ordered_json& payload) {
    if (!m_open || m_finished || !m_socket) {
        return;
    }
    if (m_overflowing) {
        return;
    }
    // The queue is measured before the new frame is added, so at exactly the limit a message is
    // still written and the queue can end up one frame above it.
    if (queuedBytes() > m_timings.maxQueuedBytes) {
        // Nothing more is queued; the channel is lost from the event loop, not from inside
        // whatever called send().
        m_overflowing = true;
        qCDebug(lcCast) << "CastService: Chromecast send queue over" << m_timings.maxQueuedBytes
                        << "bytes: the receiver reads nothing";
        // A direct lose() would emit lost in the middle of the caller's work. With this as
        // context, the queued call is discarded if the channel is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { lose(QStringLiteral("send queue full")); }, Qt::QueuedConnection);
        return;
    }
    // The payload is never logged: a LOAD carries the media URL.
    qCDebug(lcCast).noquote() << "CastService: Chromecast send" << nameSpace
                              << QString::fromStdString(payload.value("type", std::string()))
                              << "to" << destinationId;
    m_socket->write(
        encodeCastFrame(makeCastMessage(m_senderId, destinationId, nameSpace, payload)));
}

qint64 CastChannel::queuedBytes() const {
    // The TLS socket keeps what waits for encryption and what waits for the network apart.
    return m_socket ? m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() : 0;
}

void CastChannel::onReadyRead() {
    auto alive = guard(this);
    // Handling a message can close or even destroy the channel, so each round checks alive before
    // reading a member.
    while (alive && !m_finished && !m_overflowing && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(4 + kCastMaxFrameLength);
        QList<castv2::CastMessage> messages;
        const bool ok = m_reader.feed(bytes, &messages);
        // The messages the reader handed over are dealt with before its verdict is looked at, so
        // those decoded ahead of a bad frame still get through.
        for (const auto& message : messages) {
            if (!alive || m_finished) {
                return;
            }
            onMessage(message);
        }
        if (!ok && alive) {
            lose(m_reader.error() == CastFrameReader::Error::BadLength
                     ? QStringLiteral("frame length refused")
                     : QStringLiteral("frame not a CastMessage"));
            return;
        }
    }
}

void CastChannel::onMessage(const castv2::CastMessage& message) {
    // Restarted before decoding, so even a message without usable JSON counts as a sign of life.
    m_silenceTimer.start();
    const auto json = decodeCastJson(message);
    if (!json) {
        qCDebug(lcCast) << "CastService: Chromecast message without a JSON object ignored";
        return;
    }
    if (json->nameSpace == castns::heartbeat) {
        // A PING is answered to whoever sent it. Other heartbeats, such as the PONG to our own
        // ping, need nothing more than the timer restart above.
        if (json->payload.value("type", std::string()) == "PING") {
            send(json->sourceId, castns::heartbeat, ordered_json{{"type", "PONG"}});
        }
        return;
    }
    emit messageReceived(*json);
}

void CastChannel::lose(const QString& reason) {
    if (m_finished) {
        return;
    }
    // The flags change before anything is torn down, so a nested lose(), send() or close() finds
    // the channel already ended and lost is emitted at most once.
    m_finished = true;
    m_open = false;
    stopTimers();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    qCDebug(lcCast).noquote() << "CastService: Chromecast channel lost:" << reason;
    // Comes last because a listener may destroy the channel; no member may be used after it.
    emit lost(reason);
}

void CastChannel::abort() {
    if (m_finished) {
        return;
    }
    // The same teardown as in lose(), but silent, for a caller that ends the channel on purpose.
    m_finished = true;
    m_open = false;
    stopTimers();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QCoro::Task<void> CastChannel::close() {
    auto alive = guard(this);
    if (m_finished) {
        co_return;
    }
    // Set before the wait, so nothing new joins the queue while it is being flushed.
    m_finished = true;
    m_open = false;
    stopTimers();
    QPointer<QSslSocket> socket = m_socket;
    if (!socket) {
        co_return;
    }
    socket->disconnect(this);
    // Unlike abort(), this lets queued data go out first, so a message sent just before close()
    // can still reach the receiver.
    socket->disconnectFromHost();
    // The socket may already be unconnected here; waiting for a signal that has passed would use
    // up the whole closeFlush time.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(socket.data(), &QAbstractSocket::disconnected, m_timings.closeFlush);
        if (!alive) {
            co_return;
        }
    }
    // If the time ran out, this drops the unsent rest. The QPointer is tested because the socket
    // may have gone during the wait.
    if (socket) {
        socket->abort();
    }
}

}  // namespace corvane::cast
