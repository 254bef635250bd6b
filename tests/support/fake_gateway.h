#pragma once
// The development gateway started in-process on a free loopback port, with per-operation
// overrides and a log of every request for tests to assert on.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "server/dev_gateway.h"
#include "server/http_server.h"

namespace corvane::test {

struct LoggedRequest {
    QString path;
    QString service;
    QString endpoint;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;   // as received
    devgw::Json json;  // parsed body (member order kept); null when not JSON

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// What to do instead of the gateway's own answer for one operation.
struct Override {
    int status = 200;
    std::optional<QByteArray> rawBody;    // sent as it is (blank, HTML, bad UTF-8 ...)
    std::optional<devgw::Json> envelope;  // sent as JSON
    int delayMs = 0;                      // before the head is sent
    bool hang = false;                    // never answer
    bool drop = false;                    // close the connection without answering
    bool held = false;                    // answer only when the test releases it
    int stallAfterBytes = -1;             // send the head and this much of the body, then nothing
    int pieces = 0;                       // send the body in this many pieces ...
    int pieceIntervalMs = 0;              // ... this far apart
    QList<QPair<QByteArray, QByteArray>> headers;  // extra answer headers
    // Streamed bodies (the answer's own or the override's): without Content-Length, closed
    // after this much of the body, or sent in blocks of blockBytes every blockIntervalMs.
    bool noContentLength = false;
    qint64 breakAfterBytes = -1;
    qint64 blockBytes = 0;
    int blockIntervalMs = 0;

    static Override body(int status, const QByteArray& bytes);
    static Override json(int status, const devgw::Json& envelope);
    static Override success(const devgw::Json& dados);
    static Override error(const QString& message, int status = 200);
    static Override hanging();
    static Override dropped();
    static Override delayed(int ms);  // the gateway's own answer, late
    static Override heldBack();       // the gateway's own answer, once released
    // The gateway's own answer: its head and the first bytes of its body, then silence
    // with the connection open.
    static Override stalledBody(int bytesSent);
    // The gateway's own answer with its body in pieces, one every intervalMs.
    static Override trickled(int pieces, int intervalMs);
    // The gateway's own answer, its body closed off after bytesSent.
    static Override brokenOff(qint64 bytesSent);
    // The gateway's own answer, with no Content-Length: the body ends with the connection.
    static Override withoutLength();
    // A redirect to location.
    static Override redirect(const QByteArray& location, int status = 302);
};

class FakeGateway : public QObject {
    Q_OBJECT
public:
    explicit FakeGateway(QObject* parent = nullptr);
    ~FakeGateway() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // Points the app's settings at this gateway.
    void useAsGateway() const;

    devgw::DevGateway& gateway() { return m_gateway; }

    // A valid access token of the seeded demo account, for tests of operations that
    // need a signed-in caller; with profile, one bound to that profile (0: none).
    QString demoToken(qint64 profileId = -1);
    qint64 demoProfileId(int index = 0);

    // The e-mail validation code last mailed to the gateway's outbox (its own temporary
    // folder), read from the file; empty when none was mailed.
    QString lastEmailCode();

    void setOverride(const QString& endpoint, const Override& override);
    // The next n calls only; later calls get the gateway's own answer again.
    void setOverrideOnce(const QString& endpoint, const Override& override, int times = 1);
    void clearOverride(const QString& endpoint);
    // Overrides of a GET (or HEAD) by its path ("/corvane_updates/update.json"); cleared
    // by clearOverrides too.
    void setGetOverride(const QString& path, const Override& override);
    void setGetOverrideOnce(const QString& path, const Override& override, int times = 1);
    void clearOverrides();

    // Sends every answer held back so far; returns how many were sent.
    int releaseHeld();
    int heldCount() const { return m_held.size(); }

    const QList<LoggedRequest>& requests() const { return m_log; }
    QList<LoggedRequest> requests(const QString& endpoint) const;
    int count(const QString& endpoint) const { return requests(endpoint).size(); }
    // Requests for one path, whatever their method.
    int countPath(const QString& path) const;
    void clearLog() { m_log.clear(); }

private:
    void onRequest(const devgw::HttpRequest& request, std::shared_ptr<devgw::HttpExchange> ex);

    QTemporaryDir m_outbox;
    devgw::DevGateway m_gateway;
    devgw::HttpServer m_server;
    quint16 m_port = 0;
    struct Rule {
        Override override;
        int remaining = -1;  // -1: always
    };
    QHash<QString, Rule> m_overrides;
    QHash<QString, Rule> m_getOverrides;
    QList<LoggedRequest> m_log;
    QList<QPair<std::shared_ptr<devgw::HttpExchange>, devgw::HttpResponse>> m_held;
};

}  // namespace corvane::test
