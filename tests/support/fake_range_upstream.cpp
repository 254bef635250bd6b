/*
 * Serves a generated file over HTTP on loopback, one request per connection. onReadyRead gathers a
 * request until its headers are complete, logs it and calls answer, which picks a redirect, an
 * error page or a file response from the public settings. The body is not written at once: answer
 * stores the offset and remaining count as properties of the socket, and stream refills the socket
 * as bytesWritten reports progress. Signals drive the work, so nothing is answered unless the
 * event loop runs.
 */
#include "fake_range_upstream.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace corvane::test {

namespace {

// stream makes bytes in blocks of up to kBlock and stops adding once kQueue bytes wait in the
// socket, so a huge file is not held in memory whole. The check precedes each write, so the queue
// can pass kQueue by almost one block.
constexpr qint64 kBlock = 64 * 1024;
constexpr qint64 kQueue = 256 * 1024;

// What a socket still has to send: bytes of the generated file from `offset`, then
// `extra` more past the range, and what happens at the end.
struct Plan {
    qint64 offset = 0;
    qint64 left = 0;
    bool closeAtEnd = true;
};

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

char upstreamByteAt(qint64 offset) {
    // Unsigned arithmetic makes the multiplication wrap on overflow by definition. The byte
    // depends on the offset alone, so a test can compute what a range should contain without
    // keeping the file.
    quint64 x = quint64(offset) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return char((x >> 24) & 0xff);
}

QByteArray upstreamBytes(qint64 offset, qint64 length) {
    QByteArray out(length, Qt::Uninitialized);
    char* data = out.data();
    for (qint64 i = 0; i < length; ++i) {
        data[i] = upstreamByteAt(offset + i);
    }
    return out;
}

// The first match wins when a header is repeated. An absent header gives the same empty result as
// one sent with an empty value; count tells the two apart.
QByteArray UpstreamRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

int UpstreamRequest::count(const QByteArray& name) const {
    int n = 0;
    for (const auto& entry : headers) {
        n += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return n;
}

FakeRangeUpstream::FakeRangeUpstream(qint64 fileSize, QObject* parent)
    : QObject(parent), size(fileSize) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeRangeUpstream::onConnection);
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeRangeUpstream::~FakeRangeUpstream() {
    m_server.close();
    // abort() emits disconnected, whose handler removes the socket from m_sockets, so the loop
    // walks a copy.
    const QSet<QTcpSocket*> sockets = m_sockets;
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        delete socket;
    }
}

QString FakeRangeUpstream::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

int FakeRangeUpstream::count(const QByteArray& method) const {
    int n = 0;
    for (const UpstreamRequest& request : requests) {
        n += request.method == method ? 1 : 0;
    }
    return n;
}

void FakeRangeUpstream::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.insert(socket);
        // The server is the parent of its pending sockets; once detached, they are deleted by the
        // disconnected handler or the destructor.
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { stream(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sockets.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeRangeUpstream::onReadyRead(QTcpSocket* socket) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One request per connection: every answer ends with the connection.
    if (socket->property("answered").toBool()) {
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    UpstreamRequest request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.peer = socket->peerAddress();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    // Marked and logged before the signal, so a slot connected directly to requestSeen finds the
    // request in the log and can still change the settings that answer reads.
    socket->setProperty("answered", true);
    requests.append(request);
    emit requestSeen();
    answer(socket, request);
}

void FakeRangeUpstream::answer(QTcpSocket* socket, const UpstreamRequest& request) {
    const bool head = request.method == "HEAD";
    const QString path = QUrl(QString::fromLatin1(request.target)).path();
    auto send = [socket](int status, const QList<QByteArray>& headers) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
        for (const QByteArray& header : headers) {
            out += header + "\r\n";
        }
        out += "Connection: close\r\n\r\n";
        socket->write(out);
    };
    // Redirects take precedence over the forced statuses and the mode, for HEAD as well as GET. A
    // query string plays no part in the match.
    for (const auto& [from, location] : redirects) {
        if (path == from) {
            send(302, {"Location: " + location, "Content-Length: 0"});
            socket->disconnectFromHost();
            return;
        }
    }
    const std::optional<int> status = head ? statusForHead : statusForGet;
    if (status) {
        const QByteArray page = "<html>error " + QByteArray::number(*status) + "</html>";
        send(*status,
             {"Content-Type: text/html", "Content-Length: " + QByteArray::number(page.size())});
        if (!head) {
            socket->write(page);
        }
        socket->disconnectFromHost();
        return;
    }
    const QByteArray lengthHeader = "Content-Length: ";
    if (head) {
        QList<QByteArray> headers = {"Content-Type: video/mp4", "Accept-Ranges: bytes"};
        if (mode != Mode::NoLength) {
            headers.append(lengthHeader + QByteArray::number(size));
        }
        send(200, headers);
        socket->disconnectFromHost();
        return;
    }
    // The socket stays open and silent until the client or the destructor closes it.
    if (mode == Mode::StallHead) {
        return;
    }
    // The range asked, as a server that honours it reads it.
    qint64 start = 0;
    qint64 last = size - 1;
    bool ranged = false;
    // Only a single range matches. A list such as bytes=0-1,5-6, or no header, leaves ranged
    // false, and the whole file is announced with 200.
    static const QRegularExpression re(QStringLiteral(R"(^bytes=(\d*)-(\d*)$)"));
    const auto match = re.match(QString::fromLatin1(request.header("range")).trimmed());
    if (match.hasMatch() && mode != Mode::RangeIgnored) {
        if (!match.captured(1).isEmpty()) {
            start = match.captured(1).toLongLong();
            if (!match.captured(2).isEmpty()) {
                last = std::min(match.captured(2).toLongLong(), size - 1);
            }
        } else {
            // A suffix range counts from the end: with size 1000, bytes=-200 gives start 800 and
            // last 999. A suffix longer than the file is clamped to start 0.
            start = std::max<qint64>(0, size - match.captured(2).toLongLong());
        }
        ranged = start < size && start <= last;
        // With size 1000, bytes=100- and a cap of 50, last becomes 149, so the answer covers
        // 100-149/1000 with a length of 50.
        if (ranged && rangeCap) {
            last = std::min(last, start + *rangeCap - 1);
        }
        if (!ranged) {
            send(416, {"Content-Range: bytes */" + QByteArray::number(size), "Content-Length: 0"});
            socket->disconnectFromHost();
            return;
        }
    }
    const qint64 length = ranged ? last - start + 1 : size;
    QList<QByteArray> headers = {"Content-Type: video/mp4", "Accept-Ranges: bytes"};
    if (ranged) {
        headers.append("Content-Range: bytes " + QByteArray::number(start) + '-' +
                       QByteArray::number(last) + '/' + QByteArray::number(size));
    }
    if (mode != Mode::NoLength && mode != Mode::Excess) {
        headers.append(lengthHeader + QByteArray::number(length));
    }
    send(ranged ? 206 : 200, headers);
    Plan plan{start, length, true};
    // The headers already carry the full length: a 5000-byte range with earlyEndBytes at 1000
    // announces 5000 and closes after 1000, which the client sees as a truncated body.
    if (mode == Mode::EarlyEnd) {
        plan.left = std::min(length, earlyEndBytes);
    } else if (mode == Mode::StallBody) {
        plan.left = std::min(length, stallAfterBytes);
        plan.closeAtEnd = false;
    } else if (mode == Mode::Excess) {
        plan.left = length + excessBytes;
    }
    socket->setProperty("offset", plan.offset);
    socket->setProperty("left", plan.left);
    socket->setProperty("closeAtEnd", plan.closeAtEnd);
    socket->setProperty("streaming", true);
    stream(socket);
}

void FakeRangeUpstream::stream(QTcpSocket* socket) {
    if (!socket->property("streaming").toBool()) {
        return;
    }
    qint64 offset = socket->property("offset").toLongLong();
    qint64 left = socket->property("left").toLongLong();
    while (left > 0 && socket->bytesToWrite() < kQueue) {
        const qint64 n = std::min(left, kBlock);
        socket->write(upstreamBytes(offset, n));
        offset += n;
        left -= n;
    }
    socket->setProperty("offset", offset);
    socket->setProperty("left", left);
    if (left == 0) {
        socket->setProperty("streaming", false);
        // disconnectFromHost() lets pending data go out before it closes. In StallBody mode the
        // connection stays open instead.
        if (socket->property("closeAtEnd").toBool()) {
            socket->disconnectFromHost();
        }
    }
}

}  // namespace corvane::test
