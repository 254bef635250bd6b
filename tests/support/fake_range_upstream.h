#pragma once
// A media source on loopback for the MP4 range proxy's tests: a file of any size (5 GiB
// included) whose bytes come from a generator, served with byte ranges, or with one of the
// faults a real source shows: the range ignored, no length, an early end, a stall, more
// bytes than the range, an error status, a redirect. Every request is logged.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace corvane::test {

// The byte at an offset of the generated file (a mix of the offset's bits, so a shifted or
// repeated block never matches).
char upstreamByteAt(qint64 offset);
QByteArray upstreamBytes(qint64 offset, qint64 length);

struct UpstreamRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
    QHostAddress peer;

    QByteArray header(const QByteArray& name) const;
    int count(const QByteArray& name) const;
};

class FakeRangeUpstream : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Ranges,        // 206 for a range, 200 for the whole file; HEAD with its length
        RangeIgnored,  // 200 with the whole file whatever the range
        NoLength,      // no Content-Length anywhere (HEAD, and bodies end with the connection)
        EarlyEnd,      // the range's head, then the connection closed after earlyEndBytes
        StallHead,     // GETs get no answer at all; HEAD still answers
        StallBody,     // the range's head and stallAfterBytes of its body, then nothing
        Excess,        // the range's head without a length, then excessBytes too many
    };

    explicit FakeRangeUpstream(qint64 size, QObject* parent = nullptr);
    ~FakeRangeUpstream() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:port/media/file.mp4"
    QString url(const QString& path = QStringLiteral("/media/file.mp4")) const;

    Mode mode = Mode::Ranges;
    qint64 size;
    qint64 earlyEndBytes = 1000;
    qint64 stallAfterBytes = 1000;
    qint64 excessBytes = 4096;
    // A ranged answer gives at most this many bytes, as a server that caps its ranges does
    // (its content range says so).
    std::optional<qint64> rangeCap;
    // Every answer of that method gets this status and a small error page instead.
    std::optional<int> statusForGet;
    std::optional<int> statusForHead;
    // GETs of these paths answer a redirect to the given location.
    QList<QPair<QString, QByteArray>> redirects;

    QList<UpstreamRequest> requests;
    int count(const QByteArray& method) const;
    // Connections open right now.
    int openConnections() const { return int(m_sockets.size()); }

Q_SIGNALS:
    void requestSeen();

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const UpstreamRequest& request);
    void stream(QTcpSocket* socket);

    QTcpServer m_server;
    QSet<QTcpSocket*> m_sockets;
};

}  // namespace corvane::test
