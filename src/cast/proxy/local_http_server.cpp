/*
 * Accepts sockets and runs each through a cycle of head, handler, answer and next head.
 * onConnection wraps a socket in a LocalHttpConnection, whose process() cuts heads out of m_buffer
 * and hands a LocalHttpExchange to the server's handler. The handler may answer at once or later;
 * end() or endAndClose() comes back through exchangeEnded, which closes the connection or takes up
 * the next request. One exchange is open at a time on a connection, and drop() is the single place
 * where a connection is removed and deleted.
 */
#include "cast/proxy/local_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace corvane::cast {

// One accepted socket: reads heads, hands each request on, and serves the next one once
// the answer has ended.
class LocalHttpConnection : public QObject {
public:
    LocalHttpConnection(QTcpSocket* socket, LocalHttpServer* server)
        : m_socket(socket), m_server(server) {
        // The socket becomes a child, so it is deleted together with the connection.
        socket->setParent(this);
        m_headTimer.setSingleShot(true);
        m_idleTimer.setSingleShot(true);
        QObject::connect(&m_headTimer, &QTimer::timeout, this, [this] { drop(); });
        QObject::connect(&m_idleTimer, &QTimer::timeout, this, [this] { drop(); });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_exchange) {
                emit m_exchange->bytesWritten();
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { drop(); });
        m_headTimer.start(server->m_limits.headTime);
    }

    QTcpSocket* socket() const { return m_socket; }

    // Closes at once and goes away; an answer in progress hears `closed`.
    void drop() {
        // abort() below can emit disconnected, which calls drop() again; the flag makes that
        // second call harmless.
        if (m_gone) {
            return;
        }
        m_gone = true;
        m_headTimer.stop();
        m_idleTimer.stop();
        if (m_server) {
            m_server->m_connections.remove(this);
        }
        QPointer<LocalHttpExchange> exchange = m_exchange;
        m_exchange = nullptr;
        m_socket->abort();
        if (exchange && !exchange->m_ended) {
            // Set before the signal, so that a handler calling end() from closed does nothing.
            exchange->m_ended = true;
            emit exchange->closed();
        }
        if (exchange) {
            exchange->deleteLater();
        }
        // Deletion waits for the event loop because drop() can run inside the connection's own
        // methods or a socket signal.
        deleteLater();
    }

    void exchangeEnded(LocalHttpExchange* exchange, bool close) {
        // An exchange that is no longer the current one must not change the state of the one that
        // is.
        if (exchange != m_exchange || m_gone) {
            return;
        }
        exchange->deleteLater();
        m_exchange = nullptr;
        if (close || !m_keepAlive) {
            closeAfterWrites();
            return;
        }
        // If the next request is already buffered, the queued process() stops this timer again.
        m_idleTimer.start(m_server ? m_server->m_limits.idleTime : std::chrono::seconds(1));
        // Requests already buffered are taken from the event loop, not from inside the
        // handler that just ended its answer.
        QMetaObject::invokeMethod(
            this, [this] { process(); }, Qt::QueuedConnection);
    }

private:
    void closeAfterWrites() {
        m_closing = true;
        m_buffer.clear();
        m_idleTimer.stop();
        m_headTimer.stop();
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            // Sends what is still queued first; the disconnected signal then leads to drop(). A
            // socket that is no longer connected would not give that signal, hence the direct call
            // below.
            m_socket->disconnectFromHost();
        } else {
            drop();
        }
    }

    void onReadyRead() {
        // Read before the checks, so that unwanted input is thrown away and does not pile up in
        // the socket.
        const QByteArray bytes = m_socket->readAll();
        if (m_closing || m_gone || m_closingInput) {
            return;
        }
        m_buffer += bytes;
        process();
    }

    void process() {
        if (m_closing || m_gone) {
            return;
        }
        // Bodies are skipped, not handed on. With a content-length of 10 and 4 bytes buffered, 6
        // are left to remove from later reads before the next head is looked for.
        if (m_bodyLeft > 0) {
            const qint64 skip = std::min<qint64>(m_bodyLeft, m_buffer.size());
            m_buffer.remove(0, skip);
            m_bodyLeft -= skip;
        }
        const qsizetype maxHead = m_server ? m_server->m_limits.maxHeadBytes : 16 * 1024;
        if (m_exchange) {
            // A client that piles up requests behind an answer gets them no more.
            if (m_buffer.size() > maxHead) {
                m_keepAlive = false;
                m_buffer.clear();
            }
            return;
        }
        if (m_bodyLeft > 0 || m_buffer.isEmpty()) {
            return;
        }
        m_idleTimer.stop();
        // A running timer is not restarted, so sending a head in small pieces does not extend its
        // time.
        if (!m_headTimer.isActive()) {
            m_headTimer.start(m_server ? m_server->m_limits.headTime : std::chrono::seconds(10));
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0 || end + 4 > maxHead) {
            // Without an empty line yet, the connection waits for more until the buffer passes the
            // cap. The cap includes the empty line's four bytes: with 16384, a head that ends
            // exactly there is accepted.
            if (m_buffer.size() > maxHead || end + 4 > maxHead) {
                drop();
            }
            return;
        }
        m_headTimer.stop();
        LocalHttpRequest request;
        HttpRequestFraming framing;
        const bool parsed = parseHttpRequestHead(m_buffer.left(end), request, framing);
        m_buffer.remove(0, end + 4);
        if (!parsed) {
            // There is no exchange yet, so the answer goes straight to the socket.
            m_socket->write("HTTP/1.1 400 Bad Request\r\n\r\n");
            closeAfterWrites();
            return;
        }
        m_keepAlive = framing.keepAlive;
        if (framing.chunked) {
            // A chunked body is never read: the connection closes after the answer.
            m_closingInput = true;
        }
        m_bodyLeft = framing.bodyBytes;
        request.peer = m_socket->peerAddress();
        m_exchange = new LocalHttpExchange(this, std::move(request));
        if (m_bodyLeft > 0) {
            // m_exchange is set by now, so this nested call removes the body bytes already
            // buffered and returns without reading another head.
            process();
        }
        if (m_server && m_server->m_handler) {
            // Kept as the last step: the handler may end the answer or close the server before it
            // returns.
            m_server->m_handler(m_exchange);
        }
    }

    QTcpSocket* m_socket;
    // May become null before the connection goes, so each use of the limits has a fallback value.
    QPointer<LocalHttpServer> m_server;
    QPointer<LocalHttpExchange> m_exchange;
    QByteArray m_buffer;
    // Outlives the answer: a body still arriving after end() is skipped before the next head is
    // read.
    qint64 m_bodyLeft = 0;
    QTimer m_headTimer;
    QTimer m_idleTimer;
    bool m_keepAlive = true;
    // Once set it stays set; input is discarded from then on, while the answer can still be
    // written.
    bool m_closingInput = false;
    bool m_closing = false;
    bool m_gone = false;

    friend class LocalHttpExchange;
};

// As a child of the connection, the exchange cannot outlive it.
LocalHttpExchange::LocalHttpExchange(LocalHttpConnection* connection, LocalHttpRequest request)
    : QObject(connection), m_connection(connection), m_request(std::move(request)) {}

bool LocalHttpExchange::isOpen() const {
    return !m_ended && m_connection &&
           m_connection->socket()->state() == QAbstractSocket::ConnectedState;
}

// Counts the whole socket's queue, so bytes of an earlier answer that are still waiting are
// included.
qint64 LocalHttpExchange::queuedBytes() const {
    return m_connection ? m_connection->socket()->bytesToWrite() : 0;
}

// A second head is ignored. No length is added, so an answer without a content-length needs
// endAndClose() for the client to find its end.
void LocalHttpExchange::writeHead(int status, const HttpHeaderList& headers) {
    if (!isOpen() || m_headWritten) {
        return;
    }
    m_headWritten = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status);
    head += "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    m_connection->socket()->write(head);
}

// Bytes written before the head or after the end are silently dropped.
void LocalHttpExchange::write(const QByteArray& bytes) {
    if (isOpen() && m_headWritten && !bytes.isEmpty()) {
        m_connection->socket()->write(bytes);
    }
}

void LocalHttpExchange::end() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_connection) {
        // With no head written there is no answer to keep the connection alive for, so it closes.
        m_connection->exchangeEnded(this, !m_headWritten);
    }
}

void LocalHttpExchange::endAndClose() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_connection) {
        m_connection->exchangeEnded(this, true);
    }
}

LocalHttpServer::LocalHttpServer(Handler handler, LocalHttpLimits limits, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_limits(limits) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() {
    close();
}

// Port 0 lets the system choose a free port, which port() then reports.
bool LocalHttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

void LocalHttpServer::close() {
    m_server.close();
    // Iterates over a copy because drop() removes the connection from m_connections.
    const QSet<LocalHttpConnection*> connections = m_connections;
    for (LocalHttpConnection* connection : connections) {
        connection->drop();
    }
    m_connections.clear();
}

void LocalHttpServer::onConnection() {
    // One signal may stand for several waiting sockets, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new LocalHttpConnection(socket, this);
        m_connections.insert(connection);
    }
}

QByteArray httpReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        default:
            // Other codes still get a phrase, so the status line keeps its three parts.
            return "Status";
    }
}

}  // namespace corvane::cast
