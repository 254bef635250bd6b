#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <QCoroSignal>

#include "cast/cast_network.h"
#include "cast/cast_receiver.h"
#include "cast/proxy/local_http_server.h"
#include "cast/proxy/upstream_head_wait.h"
#include "utils/log.h"
#include "utils/redact.h"

namespace corvane::cast {

namespace {

constexpr qint64 kOpenWindow = 2'097'152;
constexpr qint64 kDefaultWindow = 1'048'577;
// The receiver's socket queue above which the source is not read, and the source reply's
// own buffer: together they bound the memory one range can hold.
constexpr qint64 kSocketQueueCap = 256 * 1024;
constexpr qint64 kUpstreamBuffer = 256 * 1024;
constexpr qint64 kChunk = 64 * 1024;

const QString kTokenSymbols = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
const QString kNoLocalAddress = QStringLiteral("Sem endereco local para o receptor");
const QString kUnsupportedSource = QStringLiteral("Endereco de midia nao suportado para cast");
const QString kCannotStart = QStringLiteral("Nao foi possivel iniciar o proxy MP4");

class ProxyFailure : public std::runtime_error {
public:
    explicit ProxyFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

std::optional<qint64> parseWhole(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

HttpHeaderList commonHeaders() {
    return {
        {"access-control-allow-origin", "*"},
        {"access-control-allow-methods", "GET, HEAD, OPTIONS"},
        {"access-control-allow-headers", "Range, Content-Type, Accept, Origin"},
        {"access-control-expose-headers", "Content-Range, Accept-Ranges, Content-Length"},
    };
}

HttpHeaderList mediaHeaders(qint64 length, const QByteArray& contentRange = {}) {
    HttpHeaderList headers = commonHeaders();
    headers.emplaceBack("content-type", "video/mp4");
    headers.emplaceBack("accept-ranges", "bytes");
    headers.emplaceBack("content-length", QByteArray::number(length));
    headers.emplaceBack("cache-control", "no-cache");
    if (!contentRange.isEmpty()) {
        headers.emplaceBack("content-range", contentRange);
    }
    return headers;
}

QString routeToken(const QByteArray& path) {
    static const QByteArray prefix = "/mp4/";
    static const QByteArray suffix = ".mp4";
    if (!path.startsWith(prefix) || !path.endsWith(suffix) ||
        path.size() <= prefix.size() + suffix.size()) {
        return {};
    }
    return QString::fromLatin1(
        path.mid(prefix.size(), path.size() - prefix.size() - suffix.size()));
}

bool isHttpSource(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

// The total after the slash of a content range ("bytes 0-0/1234").
std::optional<qint64> contentRangeTotal(const QByteArray& header) {
    static const QRegularExpression total(QStringLiteral(R"(/(\d+)\s*$)"));
    const auto match = total.match(QString::fromLatin1(header));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return parseWhole(match.captured(1));
}

// The start of a content range ("bytes 100-199/1234").
std::optional<qint64> contentRangeStart(const QByteArray& header) {
    static const QRegularExpression start(QStringLiteral(R"(^\s*bytes\s+(\d+)\s*-)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = start.match(QString::fromLatin1(header));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return parseWhole(match.captured(1));
}

void dropReply(QNetworkReply* reply) {
    if (reply) {
        reply->abort();
        reply->deleteLater();
    }
}

}  // namespace

std::optional<ByteRange> parseRange(const QString& header, qint64 size) {
    if (size < 1 || size > kMaxSourceBytes || !header.startsWith(QStringLiteral("bytes="))) {
        return std::nullopt;
    }
    const QString first = header.mid(6).section(QLatin1Char(','), 0, 0).trimmed();
    const qsizetype dash = first.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        return std::nullopt;
    }
    const QString startText = first.left(dash).trimmed();
    const QString endText = first.mid(dash + 1).trimmed();
    const qint64 last = size - 1;
    if (!startText.isEmpty()) {
        const auto start = parseWhole(startText);
        if (!start || *start >= size) {
            return std::nullopt;
        }
        const auto end = parseWhole(endText);
        // Written so that a start near the largest size cannot overflow.
        const qint64 stop = end                                ? std::min(*end, last)
                            : last - *start >= kOpenWindow - 1 ? *start + kOpenWindow - 1
                                                               : last;
        if (stop < *start) {
            return std::nullopt;
        }
        return ByteRange{*start, stop};
    }
    const auto suffix = parseWhole(endText);
    if (!suffix || *suffix <= 0) {
        return std::nullopt;
    }
    return ByteRange{std::max<qint64>(size - *suffix, 0), last};
}

ByteRange defaultRange(qint64 size) {
    return ByteRange{0, std::min(size - 1, kDefaultWindow - 1)};
}

struct WindowsChromecastMp4RangeProxy::Route {
    QUrl upstreamUrl;
    QHostAddress receiver;
    HttpHeaderList headers;  // every registration gives none; kept for sources that need them
    std::optional<qint64> contentLength;
};

// Passes one source body through to the receiver, reading the source only while the
// receiver's queue is short, and never past the announced length.
class WindowsChromecastMp4RangeProxy::RangeRelay : public QObject {
public:
    RangeRelay(WindowsChromecastMp4RangeProxy* proxy, LocalHttpExchange* exchange,
               QNetworkReply* reply, qint64 length, bool exact)
        : QObject(exchange),
          m_proxy(proxy),
          m_exchange(exchange),
          m_reply(reply),
          m_remaining(length),
          m_exact(exact) {
        proxy->m_relays.insert(this);
        connect(reply, &QNetworkReply::readyRead, this, [this] { pump(); });
        connect(reply, &QNetworkReply::finished, this, [this] { pump(); });
        connect(exchange, &LocalHttpExchange::bytesWritten, this, [this] { pump(); });
        connect(exchange, &LocalHttpExchange::closed, this, [this] { finish(false); });
        pump();
    }
    ~RangeRelay() override {
        if (m_proxy) {
            m_proxy->m_relays.remove(this);
        }
        dropReply(m_reply);
    }

    qint64 toReceiver() const { return m_exchange ? m_exchange->queuedBytes() : 0; }
    qint64 fromSource() const { return m_reply ? m_reply->bytesAvailable() : 0; }

private:
    void pump() {
        if (m_done) {
            return;
        }
        if (!m_exchange || !m_reply) {
            finish(false);
            return;
        }
        while (m_remaining > 0 && m_exchange->queuedBytes() < kSocketQueueCap) {
            const qint64 available = m_reply->bytesAvailable();
            if (available <= 0) {
                break;
            }
            const QByteArray bytes = m_reply->read(std::min({available, m_remaining, kChunk}));
            if (bytes.isEmpty()) {
                break;
            }
            m_remaining -= bytes.size();
            m_exchange->write(bytes);
        }
        if (m_remaining == 0) {
            // A source that said exactly this length is done; any other may hold more
            // than was announced: the answer ends here and its connection closes.
            finish(m_exact);
            return;
        }
        if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
            qCDebug(lcCast).noquote()
                << "Chromecast MP4 proxy: upstream ended" << m_remaining << "bytes short";
            finish(false);
        }
    }

    void finish(bool keepAlive) {
        if (m_done) {
            return;
        }
        m_done = true;
        if (m_exchange) {
            if (keepAlive) {
                m_exchange->end();
            } else {
                m_exchange->endAndClose();
            }
        }
        if (keepAlive && m_reply && !m_reply->isFinished()) {
            // Every byte is in; letting the reply end on its own keeps the source's
            // connection for the next range.
            QNetworkReply* reply = m_reply;
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        } else {
            dropReply(m_reply);
        }
        m_reply = nullptr;
        deleteLater();
    }

    QPointer<WindowsChromecastMp4RangeProxy> m_proxy;
    QPointer<LocalHttpExchange> m_exchange;
    QPointer<QNetworkReply> m_reply;
    qint64 m_remaining;
    bool m_exact;
    bool m_done = false;
};

WindowsChromecastMp4RangeProxy::WindowsChromecastMp4RangeProxy(LocalAddressPicker picker,
                                                               Mp4RangeProxyTimings timings,
                                                               QObject* parent)
    : QObject(parent), m_pickAddress(std::move(picker)), m_timings(timings) {
    if (!m_pickAddress) {
        m_pickAddress = [](const QHostAddress& receiver) {
            return localAddressFor(receiver, systemNetworkTable());
        };
    }
}

WindowsChromecastMp4RangeProxy::~WindowsChromecastMp4RangeProxy() {
    stop();
}

WindowsChromecastMp4RangeProxy& WindowsChromecastMp4RangeProxy::instance() {
    static WindowsChromecastMp4RangeProxy* proxy = new WindowsChromecastMp4RangeProxy();
    return *proxy;
}

bool WindowsChromecastMp4RangeProxy::isRunning() const {
    return m_server != nullptr;
}

QString WindowsChromecastMp4RangeProxy::baseUrl() const {
    return m_baseUrl;
}

WindowsChromecastMp4RangeProxy::BufferedBytes WindowsChromecastMp4RangeProxy::bufferedBytes()
    const {
    BufferedBytes total;
    for (const RangeRelay* relay : m_relays) {
        total.toReceivers += relay->toReceiver();
        total.fromSources += relay->fromSource();
    }
    return total;
}

QCoro::Task<QString> WindowsChromecastMp4RangeProxy::registerRoute(QString upstreamUrl,
                                                                   QString receiverAddress) {
    const QUrl upstream(upstreamUrl);
    // The proxy serves the local network: only sources that are network fetches anyway.
    if (!isHttpSource(upstream)) {
        throw CastError(kUnsupportedSource);
    }
    const QHostAddress receiver(receiverAddress.trimmed());
    if (receiver.isNull()) {
        throw CastError(kNoLocalAddress);
    }
    start(receiver);
    const QString key = token();
    auto route = std::make_shared<Route>();
    route->upstreamUrl = upstream;
    route->receiver = receiver;
    m_routes.insert(key, route);
    const QString path = QStringLiteral("/mp4/") + key + QStringLiteral(".mp4");
    qCDebug(lcCast).noquote() << "Chromecast MP4 proxy: registered " + m_baseUrl +
                                     QStringLiteral("/mp4/***.mp4");
    co_return m_baseUrl + path;
}

void WindowsChromecastMp4RangeProxy::start(const QHostAddress& receiver) {
    if (m_server) {
        return;
    }
    const std::optional<QHostAddress> local = m_pickAddress(receiver);
    if (!local || local->isNull() || *local == QHostAddress(QHostAddress::AnyIPv4) ||
        *local == QHostAddress(QHostAddress::Any) ||
        *local == QHostAddress(QHostAddress::AnyIPv6)) {
        throw CastError(kNoLocalAddress);
    }
    auto* server =
        new LocalHttpServer([this](LocalHttpExchange* exchange) { handleRequest(exchange); },
                            LocalHttpLimits{.headTime = m_timings.requestHead}, this);
    if (!server->listen(*local, 0)) {
        delete server;
        throw CastError(kCannotStart);
    }
    m_client = new QNetworkAccessManager(this);
    m_client->setProxy(QNetworkProxy::NoProxy);
    m_client->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    m_server = server;
    QString host = local->toString();
    if (local->protocol() == QAbstractSocket::IPv6Protocol) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    m_baseUrl =
        QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(server->port());
    qCDebug(lcCast).noquote() << "Chromecast MP4 proxy: started on " + m_baseUrl;
}

void WindowsChromecastMp4RangeProxy::stop() {
    ++m_run;
    if (m_server) {
        LocalHttpServer* server = m_server;
        m_server = nullptr;
        server->close();
        delete server;
    }
    if (m_client) {
        QNetworkAccessManager* client = m_client;
        m_client = nullptr;
        delete client;
    }
    m_baseUrl.clear();
    m_routes.clear();
}

QString WindowsChromecastMp4RangeProxy::token() {
    QString out;
    out.reserve(16);
    // Rejection keeps every symbol equally likely.
    const quint32 symbols = quint32(kTokenSymbols.size());
    const quint32 limit = std::numeric_limits<quint32>::max() -
                          (std::numeric_limits<quint32>::max() % symbols + 1) % symbols;
    while (out.size() < 16) {
        const quint32 value = QRandomGenerator::system()->generate();
        if (value < limit) {
            out.append(kTokenSymbols.at(qsizetype(value % symbols)));
        }
    }
    return out;
}

void WindowsChromecastMp4RangeProxy::handleRequest(LocalHttpExchange* exchange) {
    answer(QPointer<LocalHttpExchange>(exchange));
}

QCoro::Task<void> WindowsChromecastMp4RangeProxy::answer(QPointer<LocalHttpExchange> exchange) {
    QPointer<WindowsChromecastMp4RangeProxy> alive(this);
    const quint64 run = m_run;
    const LocalHttpRequest request = exchange->request();
    try {
        if (request.method == "OPTIONS") {
            exchange->writeHead(204, commonHeaders());
            exchange->end();
            co_return;
        }
        const QString key = routeToken(request.path());
        const std::shared_ptr<Route> route = key.isEmpty() ? nullptr : m_routes.value(key);
        // A route answers only the receiver it was made for.
        if (!route || !request.peer.isEqual(route->receiver, QHostAddress::ConvertV4MappedToIPv4)) {
            exchange->writeHead(404, commonHeaders());
            exchange->endAndClose();
            co_return;
        }
        const qint64 size = co_await contentLength(key);
        if (!alive || run != m_run || !exchange) {
            co_return;
        }
        if (size < 1) {
            exchange->writeHead(502, commonHeaders());
            exchange->endAndClose();
            co_return;
        }
        if (request.method == "HEAD") {
            exchange->writeHead(200, mediaHeaders(size));
            exchange->end();
            co_return;
        }
        const ByteRange range = parseRange(QString::fromLatin1(request.header("range")), size)
                                    .value_or(defaultRange(size));
        co_await serveRange(exchange, key, range, size);
    } catch (const std::exception& failure) {
        qCDebug(lcCast).noquote() << QStringLiteral("Chromecast MP4 proxy: request error: ") +
                                         describeUrlsIn(QString::fromUtf8(failure.what()));
        if (exchange) {
            if (!exchange->headWritten()) {
                exchange->writeHead(500, {});
            }
            exchange->endAndClose();
        }
    }
}

QCoro::Task<qint64> WindowsChromecastMp4RangeProxy::contentLength(QString key) {
    QPointer<WindowsChromecastMp4RangeProxy> alive(this);
    const quint64 run = m_run;
    std::shared_ptr<Route> route = m_routes.value(key);
    if (!route) {
        co_return 0;
    }
    if (route->contentLength) {
        co_return *route->contentLength;
    }
    const std::optional<qint64> byHead = co_await readHeadLength(key);
    if (!alive || run != m_run) {
        co_return 0;
    }
    if (byHead && *byHead >= 1 && *byHead <= kMaxSourceBytes) {
        route->contentLength = byHead;
        co_return *byHead;
    }
    const std::optional<qint64> byRange = co_await readRangeLength(key);
    if (!alive || run != m_run) {
        co_return 0;
    }
    if (byRange && *byRange >= 1 && *byRange <= kMaxSourceBytes) {
        route->contentLength = byRange;
        co_return *byRange;
    }
    co_return 0;
}

namespace {

QNetworkRequest sourceRequest(const QUrl& url, const HttpHeaderList& headers) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxUpstreamRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // Lengths and offsets are of the bytes as stored, never of a compressed form.
    request.setRawHeader("accept-encoding", "identity");
    return request;
}

}  // namespace

QCoro::Task<std::optional<qint64>> WindowsChromecastMp4RangeProxy::readHeadLength(QString key) {
    const std::shared_ptr<Route> route = m_routes.value(key);
    if (!route || !m_client) {
        co_return std::nullopt;
    }
    const QNetworkRequest request = sourceRequest(route->upstreamUrl, route->headers);
    QPointer<QNetworkReply> reply = m_client->head(request);
    UpstreamHeadWait wait(reply, m_timings.headOpen, m_timings.headHead);
    if (!wait.settled()) {
        co_await qCoro(&wait, &UpstreamHeadWait::done);
    }
    std::optional<qint64> length;
    // An error page's length is not the media's.
    if (reply && wait.outcome() == UpstreamHeadWait::Outcome::Head && wait.status() >= 200 &&
        wait.status() < 300) {
        length = parseWhole(QString::fromLatin1(reply->rawHeader("content-length")).trimmed());
    }
    dropReply(reply);
    co_return length;
}

QCoro::Task<std::optional<qint64>> WindowsChromecastMp4RangeProxy::readRangeLength(QString key) {
    const std::shared_ptr<Route> route = m_routes.value(key);
    if (!route || !m_client) {
        co_return std::nullopt;
    }
    QNetworkRequest request = sourceRequest(route->upstreamUrl, route->headers);
    request.setRawHeader("range", "bytes=0-0");
    QPointer<QNetworkReply> reply = m_client->get(request);
    // Only the head is wanted: a source that ignores the range never sends its whole body.
    reply->setReadBufferSize(kChunk);
    UpstreamHeadWait wait(reply, m_timings.probeOpen, m_timings.probeHead);
    if (!wait.settled()) {
        co_await qCoro(&wait, &UpstreamHeadWait::done);
    }
    std::optional<qint64> length;
    if (reply && wait.outcome() == UpstreamHeadWait::Outcome::Head && wait.status() == 206) {
        length = contentRangeTotal(reply->rawHeader("content-range"));
    }
    dropReply(reply);
    co_return length;
}

QCoro::Task<void> WindowsChromecastMp4RangeProxy::serveRange(QPointer<LocalHttpExchange> exchange,
                                                             QString key, ByteRange range,
                                                             qint64 size) {
    QPointer<WindowsChromecastMp4RangeProxy> alive(this);
    const quint64 run = m_run;
    const std::shared_ptr<Route> route = m_routes.value(key);
    if (!route || !m_client) {
        throw ProxyFailure(QStringLiteral("proxy stopped"));
    }
    QNetworkRequest request = sourceRequest(route->upstreamUrl, route->headers);
    request.setRawHeader(
        "range", "bytes=" + QByteArray::number(range.start) + '-' + QByteArray::number(range.end));
    QPointer<QNetworkReply> reply = m_client->get(request);
    reply->setReadBufferSize(kUpstreamBuffer);
    UpstreamHeadWait wait(reply, m_timings.rangeOpen, m_timings.rangeHead);
    if (!wait.settled()) {
        co_await qCoro(&wait, &UpstreamHeadWait::done);
    }
    if (!alive || run != m_run || !exchange || !reply) {
        dropReply(reply);
        co_return;
    }
    if (wait.outcome() != UpstreamHeadWait::Outcome::Head) {
        dropReply(reply);
        throw ProxyFailure(QStringLiteral("upstream ") + wait.failure());
    }
    const int status = wait.status();
    const QByteArray method = exchange->request().method;
    qCDebug(lcCast).noquote() << QStringLiteral("Chromecast MP4 proxy: %1 %2-%3/%4 upstream=%5")
                                     .arg(QString::fromLatin1(method))
                                     .arg(range.start)
                                     .arg(range.end)
                                     .arg(size)
                                     .arg(status);
    const qint64 length = range.end - range.start + 1;
    const QByteArray upstreamRange = reply->rawHeader("content-range");
    const auto upstreamStart = contentRangeStart(upstreamRange);
    // Only bytes that really are the asked range pass: a 206 of another range, an error
    // page, or a whole file for a later start would be sent as the media.
    const bool partial = status == 206 && (upstreamRange.isEmpty() || upstreamStart == range.start);
    const bool wholeFromStart = status == 200 && range.start == 0;
    if (!partial && !wholeFromStart) {
        dropReply(reply);
        exchange->writeHead(502, commonHeaders());
        exchange->endAndClose();
        co_return;
    }
    bool lengthOk = false;
    const qint64 announced = reply->rawHeader("content-length").trimmed().toLongLong(&lengthOk);
    const bool exact = partial && lengthOk && announced == length;
    exchange->writeHead(206, mediaHeaders(length, "bytes " + QByteArray::number(range.start) + '-' +
                                                      QByteArray::number(range.end) + '/' +
                                                      QByteArray::number(size)));
    new RangeRelay(this, exchange, reply, length, exact);
}

}  // namespace corvane::cast
