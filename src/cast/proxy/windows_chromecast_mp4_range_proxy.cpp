#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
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
// The receiver's socket queue is filled up to this and no further, and the source reply
// reads at most this far ahead: together they bound the memory one range can hold. Large
// enough that a window moves in a few reads, not in dozens of small hand-overs.
constexpr qint64 kSocketQueueCap = 1024 * 1024;
constexpr qint64 kUpstreamBuffer = 1024 * 1024;
// The one-byte size probe wants only the head.
constexpr qint64 kProbeBuffer = 64 * 1024;
// An open range is asked of the source this far (eight windows): a receiver reads a file as
// one open range after the other, and each next window then continues the same source read
// instead of paying a new request.
constexpr qint64 kSourceSpan = 8 * kOpenWindow;
// Source reads kept waiting for their next window, per route (a receiver reads with one or
// two connections: the media's start and its index).
constexpr qsizetype kParkedPerRoute = 2;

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

namespace {

// A source read that has passed on one window and holds the bytes from `next` to `end`
// for the receiver's next request, until its idle timer drops it.
struct ParkedRead {
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> idle;
    qint64 next = 0;
    qint64 end = 0;
};

// An open range ("bytes=N-", or an end that is no number) rather than an explicit one.
bool isOpenRange(const QString& header) {
    const QString first = header.mid(6).section(QLatin1Char(','), 0, 0).trimmed();
    const qsizetype dash = first.indexOf(QLatin1Char('-'));
    return dash > 0 && !first.left(dash).trimmed().isEmpty() &&
           !parseWhole(first.mid(dash + 1).trimmed());
}

}  // namespace

struct WindowsChromecastMp4RangeProxy::Route {
    QUrl upstreamUrl;
    QHostAddress receiver;
    HttpHeaderList headers;  // every registration gives none; kept for sources that need them
    std::optional<qint64> contentLength;
    QList<ParkedRead> parked;  // oldest first

    // The waiting source read that starts exactly at `start` and covers up to `end`.
    std::optional<ParkedRead> takeParked(qint64 start, qint64 end) {
        for (qsizetype i = 0; i < parked.size(); ++i) {
            const ParkedRead read = parked.at(i);
            if (read.reply && read.next == start && read.end >= end) {
                parked.removeAt(i);
                delete read.idle;
                if (read.reply->error() != QNetworkReply::NoError) {
                    dropReply(read.reply);
                    return std::nullopt;
                }
                return read;
            }
        }
        return std::nullopt;
    }
};

// Passes one source body through to the receiver, reading the source only while the
// receiver's queue is short, and never past the announced length.
class WindowsChromecastMp4RangeProxy::RangeRelay : public QObject {
public:
    // `exact`: the source framed its answer as exactly the bytes up to `sourceEnd`, of
    // which this answer takes those from `start` on, `length` of them.
    RangeRelay(WindowsChromecastMp4RangeProxy* proxy, LocalHttpExchange* exchange,
               QNetworkReply* reply, qint64 start, qint64 length, bool exact, qint64 sourceEnd,
               std::weak_ptr<Route> route)
        : QObject(exchange),
          m_proxy(proxy),
          m_exchange(exchange),
          m_reply(reply),
          m_next(start + length),
          m_remaining(length),
          m_exact(exact),
          m_sourceEnd(sourceEnd),
          m_route(std::move(route)) {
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
            const qint64 room = kSocketQueueCap - m_exchange->queuedBytes();
            const QByteArray bytes = m_reply->read(std::min({available, m_remaining, room}));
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
        const std::shared_ptr<Route> route = m_route.lock();
        if (keepAlive && m_reply && m_sourceEnd >= m_next && m_proxy && route) {
            // The source read holds the next window: it waits for the receiver's request.
            m_proxy->park(route, m_reply, m_next, m_sourceEnd);
        } else if (keepAlive && m_reply && !m_reply->isFinished()) {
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
    qint64 m_next;
    qint64 m_remaining;
    bool m_exact;
    qint64 m_sourceEnd;
    std::weak_ptr<Route> m_route;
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
    for (const auto& route : m_routes) {
        for (const ParkedRead& read : route->parked) {
            total.fromSources += read.reply ? read.reply->bytesAvailable() : 0;
        }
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
        const QString rangeHeader = QString::fromLatin1(request.header("range"));
        const std::optional<ByteRange> asked = parseRange(rangeHeader, size);
        const ByteRange range = asked.value_or(defaultRange(size));
        // An open range was cut to its window; the source is asked further, so that the
        // receiver's next windows continue this read. An explicit end is asked as it is.
        const bool open = asked && isOpenRange(rangeHeader);
        const qint64 sourceEnd = open && size - 1 - range.start >= kSourceSpan
                                     ? range.start + kSourceSpan - 1
                                 : open ? size - 1
                                        : range.end;
        co_await serveRange(exchange, key, range, size, sourceEnd);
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
    reply->setReadBufferSize(kProbeBuffer);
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
                                                             qint64 size, qint64 sourceEnd) {
    QPointer<WindowsChromecastMp4RangeProxy> alive(this);
    const quint64 run = m_run;
    const std::shared_ptr<Route> route = m_routes.value(key);
    if (!route || !m_client) {
        throw ProxyFailure(QStringLiteral("proxy stopped"));
    }
    const QByteArray method = exchange->request().method;
    const qint64 length = range.end - range.start + 1;
    const QByteArray answerRange = "bytes " + QByteArray::number(range.start) + '-' +
                                   QByteArray::number(range.end) + '/' + QByteArray::number(size);
    if (const auto continued = route->takeParked(range.start, range.end)) {
        // The window follows the one before on the same source read: no new request.
        qCDebug(lcCast).noquote() << QStringLiteral(
                                         "Chromecast MP4 proxy: %1 %2-%3/%4 upstream=206")
                                         .arg(QString::fromLatin1(method))
                                         .arg(range.start)
                                         .arg(range.end)
                                         .arg(size);
        exchange->writeHead(206, mediaHeaders(length, answerRange));
        new RangeRelay(this, exchange, continued->reply, range.start, length, true, continued->end,
                       route);
        co_return;
    }
    QNetworkRequest request = sourceRequest(route->upstreamUrl, route->headers);
    request.setRawHeader(
        "range", "bytes=" + QByteArray::number(range.start) + '-' + QByteArray::number(sourceEnd));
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
    qCDebug(lcCast).noquote() << QStringLiteral("Chromecast MP4 proxy: %1 %2-%3/%4 upstream=%5")
                                     .arg(QString::fromLatin1(method))
                                     .arg(range.start)
                                     .arg(range.end)
                                     .arg(size)
                                     .arg(status);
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
    // A source may give less than was asked (some cap their ranges), but never more: framed
    // within what was asked and holding the whole window, the rest of the read is trusted.
    const bool exact =
        partial && lengthOk && announced >= length && announced <= sourceEnd - range.start + 1;
    const qint64 readEnd = exact ? range.start + announced - 1 : range.end;
    exchange->writeHead(206, mediaHeaders(length, answerRange));
    new RangeRelay(this, exchange, reply, range.start, length, exact, readEnd, route);
}

void WindowsChromecastMp4RangeProxy::park(const std::shared_ptr<Route>& route, QNetworkReply* reply,
                                          qint64 next, qint64 sourceEnd) {
    // Reading ahead stops at the reply's buffer while it waits, so a read nobody continues
    // holds no more than that, and only until its time is up.
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    QPointer<QNetworkReply> held(reply);
    connect(idle, &QTimer::timeout, reply, [held] { dropReply(held); });
    idle->start(m_timings.parkedIdle);
    route->parked.removeIf([](const ParkedRead& read) { return !read.reply; });
    while (route->parked.size() >= kParkedPerRoute) {
        dropReply(route->parked.takeFirst().reply);
    }
    route->parked.append(ParkedRead{held, idle, next, sourceEnd});
}

}  // namespace corvane::cast
