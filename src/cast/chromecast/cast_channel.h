#pragma once
// One CASTV2 channel to a receiver: TLS to the receiver's own address, CONNECT to the
// platform (receiver-0), the heartbeat both ways, and JSON messages in and out.
//
// Receivers carry self-signed certificates that no CA vouches for, so peer verification
// is off on this socket object alone; every other client of the app keeps the full
// checks. Device authentication (the receiver's signed challenge) is not built.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <chrono>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "cast/chromecast/cast_frame.h"

namespace corvane::cast {

namespace castns {
inline const QString connection = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
inline const QString heartbeat = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
inline const QString receiver = QStringLiteral("urn:x-cast:com.google.cast.receiver");
inline const QString media = QStringLiteral("urn:x-cast:com.google.cast.media");
}  // namespace castns

inline const QString kCastPlatformId = QStringLiteral("receiver-0");

struct CastChannelTimings {
    std::chrono::milliseconds connect = std::chrono::seconds(10);
    std::chrono::milliseconds ping = std::chrono::seconds(5);
    // No frame at all from the receiver for this long: the channel is lost.
    std::chrono::milliseconds silence = std::chrono::seconds(15);
    // How long a closing channel waits for its last frames to go out.
    std::chrono::milliseconds closeFlush = std::chrono::seconds(1);
    // Bytes queued for the receiver (plain and encrypted) past which it is taken for one
    // that reads nothing and dropped: every PING it sends is answered, so a receiver that
    // floods PINGs and never reads would otherwise grow this queue without end. Sixteen
    // of the largest frames; what this app sends is far smaller.
    qint64 maxQueuedBytes = 16 * (4 + 64 * 1024);
};

class CastChannel : public QObject {
    Q_OBJECT
public:
    explicit CastChannel(CastChannelTimings timings = {}, QObject* parent = nullptr);
    ~CastChannel() override;

    const QString& senderId() const { return m_senderId; }
    int nextRequestId() { return ++m_requestId; }
    bool isOpen() const { return m_open; }

    // TLS 1.2 or later to address:port within the connect limit, then CONNECT to the
    // platform and the heartbeat starts. Fails with a CastError (no address in it).
    QCoro::Task<void> open(QHostAddress address, quint16 port);

    void send(const QString& destinationId, const QString& nameSpace,
              const nlohmann::ordered_json& payload);

    // Sends what is queued, closes the socket and stops the timers; lost() is not
    // emitted for a channel closed here.
    QCoro::Task<void> close();
    // Drops the socket at once, nothing more sent; lost() is not emitted.
    void abort();

Q_SIGNALS:
    void messageReceived(const corvane::cast::CastJsonMessage& message);
    // Emitted once: a socket error, the peer closing, a bad frame or heartbeat silence.
    void lost(const QString& reason);

private:
    void onReadyRead();
    void onMessage(const castv2::CastMessage& message);
    void lose(const QString& reason);
    void stopTimers();
    qint64 queuedBytes() const;

    CastChannelTimings m_timings;
    QString m_senderId;
    int m_requestId = 0;
    QPointer<QSslSocket> m_socket;
    CastFrameReader m_reader;
    QTimer m_pingTimer;
    QTimer m_silenceTimer;
    bool m_open = false;
    bool m_finished = false;
    bool m_overflowing = false;
};

}  // namespace corvane::cast
