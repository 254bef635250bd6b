/*
 * A small HTTP/1.1 server on Qt sockets that answers one request per connection. HttpServer gives
 * each accepted socket a Connection, which buffers input until head and body are complete, then
 * calls the handler with the request and a shared HttpExchange. The exchange sends a body from
 * memory, from a file or as a paced stream, and normally closes the socket after it. Sending is
 * driven by socket signals and timers, whose callbacks hold a shared_ptr to the exchange, so it
 * must be created by std::make_shared. serveFile() prepares file responses, byte ranges included.
 */
#include "server/http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace devgw {

namespace {

// Limits what is buffered while the blank line that ends the head hasn't arrived.
constexpr qsizetype kMaxHead = 64 * 1024;
// Checked against the declared Content-Length, before the body is collected.
constexpr qint64 kMaxBody = 16 * 1024 * 1024;
// Size of one read. Unpaced sending stops queuing at twice this, 512 KiB.
constexpr qint64 kChunk = 256 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Per-connection reader: collects one request, then hands it on.
class Connection : public QObject {
public:
    // The socket is the parent, so deleting it after the disconnect also deletes this reader. The
    // handler is held by reference and must outlive it.
    Connection(QTcpSocket* socket, const HttpServer::Handler& handler)
        : QObject(socket), m_socket(socket), m_handler(handler) {
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read() {
        // Only one request is served per connection, so later bytes are read and thrown away to
        // keep them from piling up in the socket.
        if (m_dispatched) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        if (!m_headDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > kMaxHead) {
                    m_socket->abort();
                }
                return;
            }
            if (!parseHead(m_buffer.left(end))) {
                auto exchange = std::make_shared<HttpExchange>(m_socket);
                exchange->respond(HttpResponse::text(400, "bad request"));
                m_dispatched = true;
                return;
            }
            // Drops the head and its four terminator bytes: with the blank line found at 120, 124
            // bytes go and the buffer then starts with the body.
            m_buffer.remove(0, end + 4);
            m_headDone = true;
        }
        // With no Content-Length the expected size is 0, so such a request is dispatched at once.
        if (m_buffer.size() < m_contentLength) {
            return;
        }
        m_request.body = m_buffer.left(m_contentLength);
        // Set before the handler runs, so that a handler which lets the event loop run can't cause
        // a second dispatch from here.
        m_dispatched = true;
        m_handler(m_request, std::make_shared<HttpExchange>(m_socket));
    }

    bool parseHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // A request line needs a method, a target and a version.
        if (first.size() < 3) {
            return false;
        }
        m_request.method = first[0];
        m_request.rawTarget = first[1];
        // The target is only a path and query, so a dummy host makes it a full URL for QUrl.
        // "/a%20b?x=1" gives the path "/a b" and the query x=1, while rawTarget keeps the original
        // form.
        const QUrl target(QString::fromLatin1("http://host") + QString::fromLatin1(first[1]));
        m_request.path = target.path(QUrl::FullyDecoded);
        m_request.query = QUrlQuery(target.query());
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines with no colon or with an empty name instead of refusing the request.
            if (colon <= 0) {
                continue;
            }
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // Stays true when the header is absent. "abc", "-1" and 16777217 (one over the limit) all
        // make the head invalid.
        bool ok = true;
        const QByteArray length = m_request.header("content-length");
        m_contentLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
        return ok && m_contentLength >= 0 && m_contentLength <= kMaxBody;
    }

    QTcpSocket* m_socket;
    const HttpServer::Handler& m_handler;
    QByteArray m_buffer;
    HttpRequest m_request;
    qint64 m_contentLength = 0;
    bool m_headDone = false;
    bool m_dispatched = false;
};

}  // namespace

// The first match wins, in any letter case. A missing header and an empty one both give empty
// bytes.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Content-Length and Connection are left out, since HttpExchange writes them itself.
HttpResponse HttpResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.addHeader("Content-Type", contentType);
    return r;
}

HttpExchange::HttpExchange(QTcpSocket* socket) : m_socket(socket) {}

bool HttpExchange::open() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpExchange::drop() {
    if (m_socket) {
        m_socket->abort();
    }
}

void HttpExchange::writeRaw(const QByteArray& bytes) {
    if (open()) {
        m_socket->write(bytes);
    }
}

// Queued bytes still go out before the socket closes, whereas drop() discards them.
void HttpExchange::finish() {
    if (open()) {
        m_socket->disconnectFromHost();
    }
}

void HttpExchange::respond(const HttpResponse& response) {
    if (!open()) {
        return;
    }
    // A HEAD request skips the stream, and with it any delay, and gets its headers at once.
    if (response.streaming && !response.headOnly) {
        startStream(response);
        return;
    }
    // The raw bytes stand for the whole answer, so no status line or headers are added.
    if (response.rawSet) {
        m_socket->write(response.raw);
        m_socket->disconnectFromHost();
        return;
    }
    qint64 length = response.body.size();
    // HEAD reports the length already worked out for the file, without opening it.
    if (!response.filePath.isEmpty() && response.headOnly) {
        length = response.fileLength;
    } else if (!response.filePath.isEmpty()) {
        m_file = std::make_unique<QFile>(response.filePath);
        if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(response.fileOffset)) {
            // Nothing has been sent yet, so a 500 is still possible. The reset matters: the nested
            // call sends its text body only if m_file is null.
            m_file.reset();
            respond(HttpResponse::text(500, "cannot read file"));
            return;
        }
        length = response.fileLength;
        m_remaining = length;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers) {
        head += key + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    m_socket->write(head);
    if (response.headOnly) {
        m_socket->disconnectFromHost();
        return;
    }
    if (!m_file) {
        m_socket->write(response.body);
        m_socket->disconnectFromHost();
        return;
    }
    // The handler may drop its exchange when it returns; this copy in the connection keeps it
    // alive until pump() disconnects the signal.
    auto self = shared_from_this();
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, m_socket, [self] { self->pump(); });
    pump();
}

void HttpExchange::pump() {
    if (!m_socket || !m_file) {
        return;
    }
    // Keep a bounded amount queued so large files stream instead of filling memory.
    while (m_remaining > 0 && m_socket->bytesToWrite() < 2 * kChunk) {
        // A 600 KiB file queues two 256 KiB chunks, then waits for bytesWritten before the last 88
        // KiB.
        const QByteArray chunk = m_file->read(std::min(kChunk, m_remaining));
        // The file ended early or can't be read, so the promised Content-Length can't be met.
        // Aborting cuts the transfer instead of ending it as if complete.
        if (chunk.isEmpty()) {
            m_socket->abort();
            return;
        }
        m_remaining -= chunk.size();
        m_socket->write(chunk);
    }
    if (m_remaining == 0) {
        m_file.reset();
        // Also releases the shared_ptr held by the lambda, so the exchange can be destroyed.
        QObject::disconnect(m_socket, &QTcpSocket::bytesWritten, nullptr, nullptr);
        m_socket->disconnectFromHost();
    }
}

void HttpExchange::startStream(const HttpResponse& response) {
    // The response is only borrowed for this call while sending goes on from timers, so the
    // settings and an in-memory body are copied.
    m_streaming = *response.streaming;
    qint64 length = response.body.size();
    if (!response.filePath.isEmpty()) {
        m_file = std::make_unique<QFile>(response.filePath);
        if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(response.fileOffset)) {
            m_file.reset();
            HttpResponse error = HttpResponse::text(500, "cannot read file");
            respond(error);
            return;
        }
        length = response.fileLength;
    } else {
        m_body = response.body;
    }
    m_remaining = length;
    m_sent = 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers) {
        head += key + ": " + value + "\r\n";
    }
    // Without this header the client can tell the end of the body only by the connection closing.
    if (!m_streaming.noContentLength) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    auto self = shared_from_this();
    auto sendHead = [self, head] {
        if (!self->open()) {
            return;
        }
        self->m_socket->write(head);
        QObject::connect(self->m_socket, &QTcpSocket::bytesWritten, self->m_socket, [self] {
            // Unpaced bodies go out as fast as the socket takes them.
            if (self->m_streaming.intervalMs <= 0) {
                self->streamStep();
            }
        });
        self->streamStep();
    };
    // The socket is the timer's context, so the delayed head is never sent if the socket is
    // deleted in the meantime.
    if (m_streaming.headDelayMs > 0) {
        QTimer::singleShot(m_streaming.headDelayMs, m_socket, sendHead);
    } else {
        sendHead();
    }
}

// Sends at most one block per call. A paced stream calls it again by timer, an unpaced one
// whenever the socket reports written bytes.
void HttpExchange::streamStep() {
    if (!open()) {
        return;
    }
    const bool paced = m_streaming.intervalMs > 0;
    if (!paced && m_socket->bytesToWrite() >= 2 * kChunk) {
        return;
    }
    // The limits are offsets from the start of the body, and a negative one is off. With 1000
    // bytes, a break at 300 and 200 sent, min(800, 100) leaves 100.
    qint64 limit = m_remaining;
    if (m_streaming.breakAfterBytes >= 0) {
        limit = std::min(limit, m_streaming.breakAfterBytes - m_sent);
    }
    if (m_streaming.pauseAfterBytes >= 0) {
        limit = std::min(limit, m_streaming.pauseAfterBytes - m_sent);
    }
    if (limit <= 0) {
        QObject::disconnect(m_socket, &QTcpSocket::bytesWritten, nullptr, nullptr);
        // A pause leaves the connection open and silent. If a break is set at or before the same
        // offset, the break wins and the socket closes.
        const bool paused =
            m_streaming.pauseAfterBytes >= 0 && m_sent >= m_streaming.pauseAfterBytes &&
            (m_streaming.breakAfterBytes < 0 || m_sent < m_streaming.breakAfterBytes);
        m_file.reset();
        if (!paused) {
            // The end of the body, or a break: what was written still goes out first.
            m_socket->disconnectFromHost();
        }
        return;
    }
    const qint64 block =
        std::min(limit, m_streaming.blockBytes > 0 ? m_streaming.blockBytes : kChunk);
    const QByteArray bytes = m_file ? m_file->read(block) : m_body.mid(m_sent, block);
    if (bytes.isEmpty()) {
        m_socket->abort();
        return;
    }
    m_sent += bytes.size();
    m_remaining -= bytes.size();
    m_socket->write(bytes);
    if (paced) {
        auto self = shared_from_this();
        // The timer is set after the last block too; that extra step finds nothing left and closes
        // the connection.
        QTimer::singleShot(m_streaming.intervalMs, m_socket, [self] { self->streamStep(); });
    }
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

// Returns 0 on failure. Passing port 0 lets the system choose, so the caller needs the returned
// number.
quint16 HttpServer::listen(const QHostAddress& address, quint16 port) {
    if (!m_server.listen(address, port)) {
        return 0;
    }
    return m_server.serverPort();
}

quint16 HttpServer::port() const {
    return m_server.serverPort();
}

void HttpServer::close() {
    m_server.close();
}

void HttpServer::onConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied. Each
    // Connection belongs to its socket, so there is no delete here.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        new Connection(socket, m_handler);
    }
}

HttpResponse serveFile(const HttpRequest& request, const QString& path,
                       const QByteArray& contentType) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return HttpResponse::text(404, "not found");
    }
    const qint64 size = info.size();
    HttpResponse r;
    r.addHeader("Content-Type", contentType);
    r.addHeader("Accept-Ranges", "bytes");
    r.filePath = path;
    r.fileOffset = 0;
    r.fileLength = size;
    const QByteArray range = request.header("range");
    if (!range.isEmpty()) {
        static const QRegularExpression re(QStringLiteral(R"(^bytes=(\d*)-(\d*)$)"));
        const auto m = re.match(QString::fromLatin1(range.trimmed()));
        // Stays -1 for a header that doesn't match, such as one with several ranges, and so leads
        // to the 416 below.
        qint64 start = -1;
        qint64 end = size - 1;
        if (m.hasMatch()) {
            // For 1000 bytes, "200-" gives 200 to 999, "900-2000" is cut to 900 to 999, and "-300"
            // means the last 300, so 700 to 999.
            if (!m.captured(1).isEmpty()) {
                start = m.captured(1).toLongLong();
                if (!m.captured(2).isEmpty()) {
                    end = std::min(m.captured(2).toLongLong(), size - 1);
                }
            } else if (!m.captured(2).isEmpty()) {
                start = std::max<qint64>(0, size - m.captured(2).toLongLong());
            }
        }
        // With an empty file no start is below the size, so every non-empty Range header gets 416.
        if (start < 0 || start >= size || end < start) {
            HttpResponse bad = HttpResponse::text(416, "");
            bad.addHeader("Content-Range", "bytes */" + QByteArray::number(size));
            return bad;
        }
        r.status = 206;
        r.fileOffset = start;
        // Both ends are inclusive: 200 to 299 is 100 bytes.
        r.fileLength = end - start + 1;
        r.addHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' +
                                         QByteArray::number(end) + '/' + QByteArray::number(size));
    }
    // Set last, so HEAD carries the same status and headers as GET, ranges included.
    r.headOnly = request.method == "HEAD";
    return r;
}

}  // namespace devgw
