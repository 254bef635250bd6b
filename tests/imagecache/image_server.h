/*
 * Answers HTTP requests on a system-chosen port with canned pictures and deliberate failures, and
 * keeps a record of what was asked. The constructor starts listening, tests build addresses with
 * url(), and each request then passes through handle(), which counts and stores it before choosing
 * an answer. Two branches return early, one to answer from a timer and one to leave the request
 * open; the others share a single send at the end. The counters and the request list have no lock,
 * so the handler and the test must run on one thread.
 */
#pragma once
// A loopback image server for the image cache tests; the first path segment picks the answer.

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTimer>

#include "server/http_server.h"

namespace corvane::test {

inline QByteArray pngBytes(int w = 12, int h = 18) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback image server whose paths pick the answer.
class ImageServer {
public:
    ImageServer()
        : m_server([this](const devgw::HttpRequest& request,
                          std::shared_ptr<devgw::HttpExchange> exchange) {
              handle(request, std::move(exchange));
          }) {
        // Port 0 lets the system pick a free port. Listening starts in the body, once the members
        // handle() uses are built.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        // The path goes in last, so a percent sign in it, as in "/png/a%20b", is not taken for a
        // placeholder.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    // Counts by exact path; one never requested gives 0.
    int hits(const QString& path) const { return m_hits.value(path); }
    QList<devgw::HttpRequest> requests;
    quint16 port() const { return m_port; }

private:
    void handle(const devgw::HttpRequest& request, std::shared_ptr<devgw::HttpExchange> exchange) {
        m_hits[request.path]++;
        requests.append(request);
        const QString path = request.path;
        devgw::HttpResponse response;
        // Only the prefix matters: "/png/poster0" and "/png/poster1" get the same picture but
        // separate counts.
        if (path.startsWith(QLatin1String("/png/"))) {
            response.addHeader("Content-Type", "image/png");
            response.body = pngBytes();
        } else if (path.startsWith(QLatin1String("/large/"))) {
            response.addHeader("Content-Type", "image/png");
            response.body = pngBytes(342, 513);
        } else if (path.startsWith(QLatin1String("/html/"))) {
            response = devgw::HttpResponse::text(200, "<html>not an image</html>",
                                                 "text/html; charset=utf-8");
        } else if (path.startsWith(QLatin1String("/untyped/"))) {
            response.body = pngBytes();
        } else if (path.startsWith(QLatin1String("/missing/"))) {
            response = devgw::HttpResponse::text(404, "not found");
        } else if (path.startsWith(QLatin1String("/cut/"))) {
            response.rawSet = true;
            // Announces 900 bytes but carries 40, so the body ends 860 short.
            response.raw =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 900\r\n\r\n" +
                pngBytes().left(40);
        } else if (path.startsWith(QLatin1String("/big/"))) {
            response.addHeader("Content-Type", "image/png");
            response.body = QByteArray(4096, 'x');
        } else if (path.startsWith(QLatin1String("/endless/"))) {
            // Over the size limit with no length announced: found out only while reading.
            response.addHeader("Content-Type", "image/png");
            response.body = QByteArray(4096, 'x');
            response.streaming = devgw::HttpResponse::Streaming{.noContentLength = true};
        } else if (path.startsWith(QLatin1String("/trickle/"))) {
            // A byte every 50 ms: never a long pause, but seconds for the whole image.
            response.addHeader("Content-Type", "image/png");
            response.body = pngBytes();
            response.streaming = devgw::HttpResponse::Streaming{.blockBytes = 1, .intervalMs = 50};
        } else if (path.startsWith(QLatin1String("/hang/"))) {
            // Holding the shared pointer keeps the exchange alive after handle() returns.
            m_parked.append(exchange);  // never answered
            return;
        } else if (path.startsWith(QLatin1String("/slow/"))) {
            // Needs a running event loop; the captured exchange lives until the timer fires.
            QTimer::singleShot(200, [exchange] {
                devgw::HttpResponse slow;
                slow.addHeader("Content-Type", "image/png");
                slow.body = pngBytes();
                exchange->respond(slow);
            });
            // Skips the shared send below, which would answer first with an empty response.
            return;
        } else {
            response = devgw::HttpResponse::text(404, "unknown");
        }
        exchange->respond(response);
    }

    devgw::HttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, int> m_hits;
    QList<std::shared_ptr<devgw::HttpExchange>> m_parked;
};

}  // namespace corvane::test
