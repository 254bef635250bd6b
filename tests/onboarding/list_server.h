#pragma once
// A list server of the user's own, on 127.0.0.1 with a free port, for the link probe's
// tests: each test gives the handler; every request is recorded (target as sent, headers,
// the query as a panel decodes it), and what was written before each connection closed.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "server/http_server.h"

namespace corvane::test {

struct ListRequest {
    QByteArray target;  // as on the request line
    QString path;
    QHash<QString, QString> panelQuery;  // '+' as a blank, %XX decoded, as PHP reads it
    QStringList queryKeys;               // in order
    devgw::HttpRequest raw;
};

class ListServer {
public:
    using Handler = std::function<void(const ListRequest&, std::shared_ptr<devgw::HttpExchange>)>;

    ListServer() : m_server([this](const devgw::HttpRequest& r, auto ex) { onRequest(r, ex); }) {
        m_port = m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }

    quint16 port() const { return m_port; }
    QString url(const QString& pathAndQuery) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<ListRequest>& requests() const { return m_requests; }
    QList<ListRequest> requests(const QString& path) const {
        QList<ListRequest> out;
        for (const ListRequest& r : m_requests) {
            if (r.path == path) {
                out.append(r);
            }
        }
        return out;
    }
    void clear() { m_requests.clear(); }

    static QString panelDecode(QByteArray raw) {
        raw.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
    }

    // Answers helpers.
    static void json(std::shared_ptr<devgw::HttpExchange> ex, const QByteArray& body) {
        ex->respond(devgw::HttpResponse::text(200, body, "application/json"));
    }
    static void text(std::shared_ptr<devgw::HttpExchange> ex, int status, const QByteArray& body) {
        ex->respond(devgw::HttpResponse::text(status, body, "text/plain"));
    }

private:
    void onRequest(const devgw::HttpRequest& r, std::shared_ptr<devgw::HttpExchange> ex) {
        ListRequest req;
        req.target = r.rawTarget;
        req.path = r.path;
        req.raw = r;
        const qsizetype q = r.rawTarget.indexOf('?');
        if (q >= 0) {
            for (const QByteArray& pair : r.rawTarget.mid(q + 1).split('&')) {
                const qsizetype eq = pair.indexOf('=');
                const QString key = panelDecode(eq < 0 ? pair : pair.left(eq));
                req.queryKeys.append(key);
                req.panelQuery.insert(key, eq < 0 ? QString() : panelDecode(pair.mid(eq + 1)));
            }
        }
        m_requests.append(req);
        if (m_handler) {
            m_handler(req, ex);
        } else {
            ex->respond(devgw::HttpResponse::text(404, "not found"));
        }
    }

    devgw::HttpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    QList<ListRequest> m_requests;
};

}  // namespace corvane::test
