#pragma once
// A small HTTP/1.1 server for the local network: request heads are capped in size and
// time, answers carry exactly the headers the handler writes (none of the server's own),
// bodies are written as the handler produces them, with the socket's queue visible so the
// handler can hold back, and a connection serves one request after another.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <chrono>
#include <functional>

#include "cast/proxy/http_request_head.h"

class QTcpSocket;

namespace corvane::cast {

struct LocalHttpLimits {
    qsizetype maxHeadBytes = 16 * 1024;
    // From the connection's start (or a later request's first byte) to the head's end.
    std::chrono::milliseconds headTime = std::chrono::seconds(10);
    // A kept-alive connection with no request in progress is closed after this.
    std::chrono::milliseconds idleTime = std::chrono::seconds(60);
};

struct LocalHttpRequest : HttpRequestHead {
    QHostAddress peer;
};

class LocalHttpConnection;

// One request and its answer. It lives until the answer ends or the connection goes;
// hold it through a QPointer.
class LocalHttpExchange : public QObject {
    Q_OBJECT
public:
    const LocalHttpRequest& request() const { return m_request; }
    bool headWritten() const { return m_headWritten; }
    bool isOpen() const;
    // Bytes written but not yet taken by the network.
    qint64 queuedBytes() const;

    // The status line and exactly these headers.
    void writeHead(int status, const HttpHeaderList& headers);
    void write(const QByteArray& bytes);
    // The answer is complete; the connection then serves its next request unless the
    // request asked for it to close.
    void end();
    // The answer ends here and the connection closes once what was written has gone out
    // (an answer without a length, or one that could not be completed).
    void endAndClose();

Q_SIGNALS:
    // Some of the queue went out.
    void bytesWritten();
    // The connection is gone before the answer ended (peer, failure, server closed).
    void closed();

private:
    friend class LocalHttpConnection;
    LocalHttpExchange(LocalHttpConnection* connection, LocalHttpRequest request);
    QPointer<LocalHttpConnection> m_connection;
    LocalHttpRequest m_request;
    bool m_headWritten = false;
    bool m_ended = false;
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(LocalHttpExchange*)>;

    explicit LocalHttpServer(Handler handler, LocalHttpLimits limits = {},
                             QObject* parent = nullptr);
    ~LocalHttpServer() override;

    bool listen(const QHostAddress& address, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    // Stops listening and drops every connection at once.
    void close();
    int connectionCount() const { return int(m_connections.size()); }

private:
    friend class LocalHttpConnection;
    void onConnection();
    QTcpServer m_server;
    Handler m_handler;
    LocalHttpLimits m_limits;
    QSet<LocalHttpConnection*> m_connections;
};

QByteArray httpReasonPhrase(int status);

}  // namespace corvane::cast
