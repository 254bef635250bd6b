/*
 * Answers requests on a loopback port through an in-process gateway, unless a rule set by the test
 * replaces the answer or changes how it is sent. Each request passes through onRequest, which logs
 * it, looks for a rule by path (GET and HEAD) or by the endpoint named in the JSON body, builds a
 * response and then picks one way of sending it. The Override factories fill in just the fields
 * for one effect; a rule with neither raw body nor envelope keeps the gateway's own answer. Held
 * answers wait in m_held until releaseHeld sends them.
 */
#include "fake_gateway.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTimer>
#include <utility>

#include "store/account_store.h"
#include "store/auth_store.h"
#include "utils/app_settings.h"

namespace corvane::test {

// Names compare without regard to case and the first match wins. A missing header and one sent
// empty both give an empty array; hasHeader tells them apart.
QByteArray LoggedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool LoggedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

Override Override::body(int status, const QByteArray& bytes) {
    Override o;
    o.status = status;
    o.rawBody = bytes;
    return o;
}

Override Override::json(int status, const devgw::Json& envelope) {
    Override o;
    o.status = status;
    o.envelope = envelope;
    return o;
}

Override Override::success(const devgw::Json& dados) {
    devgw::Json env = devgw::Json::object();
    env["status"] = "success";
    env["dados"] = dados;
    return json(200, env);
}

// With the default status of 200, the failure shows in the envelope alone.
Override Override::error(const QString& message, int status) {
    devgw::Json env = devgw::Json::object();
    env["status"] = "error";
    env["message"] = message.toStdString();
    return json(status, env);
}

Override Override::hanging() {
    Override o;
    o.hang = true;
    return o;
}

Override Override::dropped() {
    Override o;
    o.drop = true;
    return o;
}

Override Override::delayed(int ms) {
    Override o;
    o.delayMs = ms;
    return o;
}

Override Override::heldBack() {
    Override o;
    o.held = true;
    return o;
}

// Zero is a real value here and sends the head alone; a negative count switches the stall off.
Override Override::stalledBody(int bytesSent) {
    Override o;
    o.stallAfterBytes = bytesSent;
    return o;
}

Override Override::trickled(int pieces, int intervalMs) {
    Override o;
    o.pieces = pieces;
    o.pieceIntervalMs = intervalMs;
    return o;
}

Override Override::brokenOff(qint64 bytesSent) {
    Override o;
    o.breakAfterBytes = bytesSent;
    return o;
}

Override Override::withoutLength() {
    Override o;
    o.noContentLength = true;
    return o;
}

// The empty body still counts as a set rawBody, which keeps the gateway out of it. That matters
// because onRequest adds the extra headers just to answers built from an override, so without it
// Location would be lost.
Override Override::redirect(const QByteArray& location, int status) {
    Override o = body(status, QByteArray());
    o.headers.append({QByteArrayLiteral("Location"), location});
    return o;
}

namespace {

// Builds the head for answers written raw. Content-Length counts the whole body even when less of
// it will follow, which is what leaves the client of a stalled body waiting for the rest.
QByteArray headOf(const devgw::HttpResponse& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
    for (const auto& [key, value] : response.headers) {
        head += key + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(response.body.size()) +
            "\r\nConnection: close\r\n\r\n";
    return head;
}

// Writes the body's remaining pieces one timer tick apart, then closes.
void sendPieces(QObject* context, std::shared_ptr<devgw::HttpExchange> exchange,
                QList<QByteArray> pieces, int intervalMs) {
    if (pieces.isEmpty()) {
        exchange->finish();
        return;
    }
    exchange->writeRaw(pieces.takeFirst());
    // The timer is tied to context, so destroying that object ends the chain, while the captured
    // pointer keeps the exchange alive between ticks. The last piece also schedules a tick, which
    // finds the list empty and finishes the exchange one interval later.
    QTimer::singleShot(intervalMs, context, [context, exchange, pieces, intervalMs] {
        sendPieces(context, exchange, pieces, intervalMs);
    });
}

}  // namespace

FakeGateway::FakeGateway(QObject* parent)
    : QObject(parent),
      m_server(
          [this](const devgw::HttpRequest& request, std::shared_ptr<devgw::HttpExchange> exchange) {
              onRequest(request, std::move(exchange));
          }) {
    // This applies to the whole process, so that requests to the loopback port don't go through a
    // proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    devgw::installModules(m_gateway);
    m_gateway.state<devgw::AccountStore>().setOutboxDir(m_outbox.path() +
                                                        QStringLiteral("/outbox"));
    // Port 0 lets the system choose a free one. The public origin is built from m_port, so it can
    // be set only after listening.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
    m_gateway.setPublicOrigin(baseUrl());
}

FakeGateway::~FakeGateway() {
    // The request handler uses the rules, the log and the held answers, which are declared after
    // m_server and so destroyed before it. The server is closed while they still exist.
    m_server.close();
}

QString FakeGateway::demoToken(qint64 profileId) {
    auto& store = m_gateway.state<devgw::AuthStore>();
    // Any negative id means the first demo profile, while 0 is passed on as it is. Without demo
    // profiles the lookup itself gives 0.
    if (profileId < 0) {
        profileId = demoProfileId(0);
    }
    return store.issueAccessToken(store.demoAccountId(), profileId);
}

qint64 FakeGateway::demoProfileId(int index) {
    auto& store = m_gateway.state<devgw::AuthStore>();
    const auto profiles = store.profiles(store.demoAccountId());
    // value() gives a default-constructed element for an index out of range, which tests false, so
    // the result is then 0.
    return profiles.value(index) ? profiles.value(index)->id : 0;
}

QString FakeGateway::lastEmailCode() {
    QFile file(m_gateway.state<devgw::AccountStore>().lastOutboxFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Matches a colon, a space and exactly six digits at the end of a line: ": 123456" gives
    // 123456, while seven digits give no match. The first match in the mail is taken.
    static const QRegularExpression code(QStringLiteral(": (\\d{6})\\n"));
    const QRegularExpressionMatch match = code.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString FakeGateway::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeGateway::useAsGateway() const {
    AppSettings::setGatewayBaseUrl(QUrl(baseUrl()));
}

void FakeGateway::setOverride(const QString& endpoint, const Override& override) {
    m_overrides[endpoint] = Rule{override, -1};
}

// Replaces any earlier rule for the endpoint, along with its remaining count. times must be at
// least 1, as onRequest counts down only positive values and a rule with 0 would stay.
void FakeGateway::setOverrideOnce(const QString& endpoint, const Override& override, int times) {
    m_overrides[endpoint] = Rule{override, times};
}

void FakeGateway::clearOverride(const QString& endpoint) {
    m_overrides.remove(endpoint);
}
void FakeGateway::setGetOverride(const QString& path, const Override& override) {
    m_getOverrides[path] = Rule{override, -1};
}

void FakeGateway::setGetOverrideOnce(const QString& path, const Override& override, int times) {
    m_getOverrides[path] = Rule{override, times};
}

void FakeGateway::clearOverrides() {
    m_overrides.clear();
    m_getOverrides.clear();
}

int FakeGateway::countPath(const QString& path) const {
    int n = 0;
    for (const LoggedRequest& r : m_log) {
        n += r.path == path ? 1 : 0;
    }
    return n;
}

int FakeGateway::releaseHeld() {
    // The list is emptied before anything is sent, so an answer held while this loop runs waits
    // for the next release and doesn't disturb the iteration.
    const auto held = std::exchange(m_held, {});
    for (const auto& [exchange, response] : held) {
        exchange->respond(response);
    }
    return held.size();
}

QList<LoggedRequest> FakeGateway::requests(const QString& endpoint) const {
    QList<LoggedRequest> out;
    for (const LoggedRequest& r : m_log) {
        if (r.endpoint == endpoint) {
            out.append(r);
        }
    }
    return out;
}

void FakeGateway::onRequest(const devgw::HttpRequest& request,
                            std::shared_ptr<devgw::HttpExchange> exchange) {
    LoggedRequest logged;
    logged.path = request.path;
    logged.headers = request.headers;
    logged.body = request.body;
    if (request.path.startsWith(QStringLiteral("/corvane/api/"))) {
        // The prefix is 13 characters long and the last four are cut off as well, so
        // "/corvane/api/name.ext" gives "name".
        logged.service = request.path.mid(13).chopped(4);
        try {
            logged.json = devgw::Json::parse(request.body.toStdString());
            // The type is checked before get, which would throw something other than the
            // parse_error caught below. Without a string endpoint, logged.endpoint stays empty.
            if (logged.json.is_object() && logged.json.contains("endpoint") &&
                logged.json["endpoint"].is_string()) {
                logged.endpoint =
                    QString::fromStdString(logged.json["endpoint"].get<std::string>());
            }
        } catch (const devgw::Json::parse_error&) {
            logged.json = nullptr;
        }
    }
    // Logged before any rule applies, so requests that are then hung, dropped or held count too.
    m_log.append(logged);

    std::optional<Override> override;
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    // A GET without a path rule falls through to the endpoint rules. A request that named no
    // endpoint is looked up there under the empty string.
    if (auto it = m_getOverrides.find(request.path); isGet && it != m_getOverrides.end()) {
        override = it->override;
        // With 2 remaining, the first call leaves 1 and the second reaches 0 and removes the rule;
        // -1 is not counted down. The override is copied out first because erasing invalidates the
        // iterator.
        if (it->remaining > 0 && --it->remaining == 0) {
            m_getOverrides.erase(it);
        }
    } else if (auto it = m_overrides.find(logged.endpoint); it != m_overrides.end()) {
        override = it->override;
        if (it->remaining > 0 && --it->remaining == 0) {
            m_overrides.erase(it);
        }
    }

    devgw::HttpResponse response;
    // Without a replacement body the gateway handles the request right now, even if its answer is
    // then hung, dropped or delayed. With one, the gateway doesn't see the request at all.
    if (!override || (!override->rawBody && !override->envelope)) {
        response = m_gateway.handle(request);
    } else {
        // The raw body wins when both are set.
        const QByteArray bytes = override->rawBody
                                     ? *override->rawBody
                                     : QByteArray::fromStdString(override->envelope->dump());
        response =
            devgw::HttpResponse::text(override->status, bytes, "application/json; charset=utf-8");
        for (const auto& [name, value] : override->headers) {
            response.addHeader(name, value);
        }
    }
    // From here the first matching effect decides and returns, so the order of these checks is the
    // precedence between fields set together. A delay takes effect in the streaming branch or on
    // its own, but not with a held, stalled or pieced answer.
    if (override && override->hang) {
        // The connection stays open, unanswered, until the client gives up.
        return;
    }
    if (override && override->drop) {
        exchange->drop();
        return;
    }
    if (override && override->held) {
        m_held.append({exchange, response});
        return;
    }
    if (override && override->stallAfterBytes >= 0) {
        // The connection stays open after these bytes, the body never completes.
        exchange->writeRaw(headOf(response) + response.body.left(override->stallAfterBytes));
        return;
    }
    if (override &&
        (override->noContentLength || override->breakAfterBytes >= 0 || override->blockBytes > 0)) {
        devgw::HttpResponse::Streaming streaming;
        streaming.headDelayMs = override->delayMs;
        streaming.noContentLength = override->noContentLength;
        streaming.breakAfterBytes = override->breakAfterBytes;
        streaming.blockBytes = override->blockBytes;
        streaming.intervalMs = override->blockIntervalMs;
        response.streaming = streaming;
        exchange->respond(response);
        return;
    }
    if (override && override->pieces > 0) {
        QList<QByteArray> pieces;
        const qsizetype size = response.body.size();
        // Cutting at size * i / pieces spreads the rounding and loses no byte: 10 bytes in 3
        // pieces are cut at 3 and 6, giving 3, 3 and 4 bytes. A body shorter than the count yields
        // some empty pieces, which still take their tick.
        for (int i = 0; i < override->pieces; ++i) {
            const qsizetype from = size * i / override->pieces;
            const qsizetype to = size * (i + 1) / override->pieces;
            pieces.append(response.body.mid(from, to - from));
        }
        exchange->writeRaw(headOf(response));
        sendPieces(this, exchange, pieces, override->pieceIntervalMs);
        return;
    }
    if (override && override->delayMs > 0) {
        // The lambda keeps its own copy of the response and a share of the exchange; the timer is
        // dropped if this object is destroyed first.
        QTimer::singleShot(override->delayMs, this,
                           [exchange, response] { exchange->respond(response); });
        return;
    }
    exchange->respond(response);
}

}  // namespace corvane::test
