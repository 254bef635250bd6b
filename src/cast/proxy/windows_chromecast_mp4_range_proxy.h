#pragma once
// The local HTTP server a Chromecast fetches MP4 media from: it answers the receiver's
// size and range questions itself and passes each range through from the source with an
// explicit, bounded range request. One proxy serves the whole process; it starts on the
// first registration and drops every route and connection on stop().

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::cast {

class LocalHttpServer;
class LocalHttpExchange;

struct Mp4RangeProxyTimings {
    // A range passed through: opening the source request, then its answer head.
    std::chrono::milliseconds rangeOpen = std::chrono::seconds(8);
    std::chrono::milliseconds rangeHead = std::chrono::seconds(12);
    // The size asked with HEAD.
    std::chrono::milliseconds headOpen = std::chrono::seconds(5);
    std::chrono::milliseconds headHead = std::chrono::seconds(5);
    // The size asked with a one-byte range.
    std::chrono::milliseconds probeOpen = std::chrono::seconds(5);
    std::chrono::milliseconds probeHead = std::chrono::seconds(8);
    // A receiver's request head must be complete within this.
    std::chrono::milliseconds requestHead = std::chrono::seconds(10);
    // A source read that still holds the bytes of a next window waits this long for the
    // receiver to ask for it, then is dropped.
    std::chrono::milliseconds parkedIdle = std::chrono::seconds(5);
};

// The largest source size the proxy believes (1 PiB): a source that claims more (a size
// near 2^63, say) is taken as giving no size, so no offset sum can overflow.
inline constexpr qint64 kMaxSourceBytes = qint64(1) << 50;

// An inclusive byte range.
struct ByteRange {
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const ByteRange&) const = default;
};

// The range a "range" header asks of a source of `size` bytes; none when the header is
// missing, malformed or unsatisfiable (the caller then serves the default first window).
// Open ranges are cut to windows of 2 MiB; explicit ends are kept.
std::optional<ByteRange> parseRange(const QString& header, qint64 size);

// The range served when the request gives no usable one: at most 1,048,577 bytes.
ByteRange defaultRange(qint64 size);

class WindowsChromecastMp4RangeProxy : public QObject {
    Q_OBJECT
public:
    // This machine's address for talking to a receiver; none when no network holds it.
    using LocalAddressPicker = std::function<std::optional<QHostAddress>(const QHostAddress&)>;

    // Without a picker, the address comes from this machine's interface table.
    explicit WindowsChromecastMp4RangeProxy(LocalAddressPicker picker = {},
                                            Mp4RangeProxyTimings timings = {},
                                            QObject* parent = nullptr);
    ~WindowsChromecastMp4RangeProxy() override;

    // The process's proxy, created on first use.
    static WindowsChromecastMp4RangeProxy& instance();

    // Starts the server when it is not running, stores a route to the http(s) source for
    // that receiver and answers its local URL ("http://address:port/mp4/<token>.mp4").
    // Throws CastError with a text for the user: no local address for the receiver, a
    // source that is not http(s), or a server that cannot be started.
    QCoro::Task<QString> registerRoute(QString upstreamUrl, QString receiverAddress);

    // Closes the server, every connection and the source client, and forgets the routes.
    void stop();

    bool isRunning() const;
    // "http://address:port" while running, empty while stopped.
    QString baseUrl() const;

    // What the ranges being passed through hold in memory right now: bytes queued for the
    // receivers and bytes read from the sources but not yet passed on (source reads waiting
    // for a receiver's next window included). Both stay bounded whatever the media's size:
    // at most 1 MiB queued for each receiver connection, at most 1 MiB read ahead for each
    // source read, and at most two waiting source reads for each route.
    struct BufferedBytes {
        qint64 toReceivers = 0;
        qint64 fromSources = 0;
    };
    BufferedBytes bufferedBytes() const;

private:
    struct Route;
    class RangeRelay;

    void start(const QHostAddress& receiver);
    QString token();
    void handleRequest(LocalHttpExchange* exchange);
    QCoro::Task<void> answer(QPointer<LocalHttpExchange> exchange);
    QCoro::Task<qint64> contentLength(QString token);
    QCoro::Task<std::optional<qint64>> readHeadLength(QString token);
    QCoro::Task<std::optional<qint64>> readRangeLength(QString token);
    QCoro::Task<void> serveRange(QPointer<LocalHttpExchange> exchange, QString token,
                                 ByteRange range, qint64 size, qint64 sourceEnd);
    void park(const std::shared_ptr<Route>& route, QNetworkReply* reply, qint64 next,
              qint64 sourceEnd);

    LocalAddressPicker m_pickAddress;
    Mp4RangeProxyTimings m_timings;
    QHash<QString, std::shared_ptr<Route>> m_routes;
    LocalHttpServer* m_server = nullptr;
    QNetworkAccessManager* m_client = nullptr;
    QString m_baseUrl;
    QSet<RangeRelay*> m_relays;
    // Bumped by stop(): work of an earlier run that resumes afterwards does nothing.
    quint64 m_run = 0;
};

}  // namespace corvane::cast
