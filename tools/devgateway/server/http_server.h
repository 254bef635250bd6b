#pragma once
// A small HTTP/1.1 server for loopback use: the development gateway's transport, and the
// fake gateway's in tests (which needs answers that are late, never come, or break off).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QFile;

namespace devgw {

struct HttpRequest {
    QByteArray method;
    QString path;  // decoded path, without query
    QByteArray rawTarget;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body is streamed from this file slice instead.
    QString filePath;
    qint64 fileOffset = 0;
    qint64 fileLength = -1;
    // When set, these bytes are written as they are, head included.
    QByteArray raw;
    bool rawSet = false;
    // HEAD: the head announces the full length but no body follows.
    bool headOnly = false;
    // A body sent over time: the head after headDelayMs, then blocks of blockBytes every
    // intervalMs. Without Content-Length the end of the body is the end of the connection.
    // breakAfterBytes closes the connection after that much of the body; pauseAfterBytes
    // sends that much and then nothing more, leaving the connection open.
    struct Streaming {
        int headDelayMs = 0;
        qint64 blockBytes = 0;
        int intervalMs = 0;
        bool noContentLength = false;
        qint64 breakAfterBytes = -1;
        qint64 pauseAfterBytes = -1;
    };
    std::optional<Streaming> streaming;

    void addHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(qMakePair(name, value));
    }

    static HttpResponse text(int status, const QByteArray& body,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
};

// One request awaiting its answer. Keep it to answer later; drop it to close the
// connection without answering; let it go unanswered to hang the client.
class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
public:
    explicit HttpExchange(QTcpSocket* socket);
    void respond(const HttpResponse& response);
    void drop();
    bool open() const;
    // Writes bytes as they are and leaves the connection open, for answers that arrive
    // in pieces or stop half-way (the fake gateway's faults).
    void writeRaw(const QByteArray& bytes);
    // Closes the connection once what was written has gone out.
    void finish();

private:
    void pump();
    void startStream(const HttpResponse& response);
    void streamStep();
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<QFile> m_file;
    qint64 m_remaining = 0;
    // Streamed answers: the in-memory body (when no file), what was sent, and the plan.
    QByteArray m_body;
    qint64 m_sent = 0;
    HttpResponse::Streaming m_streaming;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest&, std::shared_ptr<HttpExchange>)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    // Returns the bound port, or 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    void close();

private:
    void onConnection();
    QTcpServer m_server;
    Handler m_handler;
};

// Serves a file with byte ranges ("Range: bytes=a-b" / "bytes=a-").
HttpResponse serveFile(const HttpRequest& request, const QString& path,
                       const QByteArray& contentType);

}  // namespace devgw
