// The local MP4 range proxy as a receiver sees it, over raw sockets: the exact answers and
// headers, bytes identical to the source's, the requests it makes of the source, and every
// fault of a source (no size, error status, range ignored, too many or too few bytes, a
// stall) answered without passing wrong bytes on.

#include <QTcpSocket>
#include <QTest>

#include "cast/cast_receiver.h"
#include "cast/proxy/windows_chromecast_mp4_proxy_transformer.h"
#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"
#include "fake_range_upstream.h"
#include "run_task.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::cast;
using corvane::test::FakeRangeUpstream;
using corvane::test::runTask;
using corvane::test::upstreamBytes;
using corvane::test::waitUntil;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// The size the fake source starts with in each test. Its last byte is 9999999. It is larger than
// one open window (2,097,152 bytes), so an open range from 0 is cut by the window. It is smaller
// than eight windows (16,777,216), so a read-ahead from 0 is cut by the file.
constexpr qint64 kTenMillion = 10'000'000;
// 5,368,709,120 bytes, past 2^32 (4,294,967,296), so an offset squeezed into 32 bits anywhere on
// the way would give a wrong range. The leading 5LL makes the whole product 64-bit.
constexpr qint64 kFiveGiB = 5LL * 1024 * 1024 * 1024;

// Compared as an ordered list of exact pairs: an added, missing, repeated, reordered or
// differently cased header fails the test. Answers to OPTIONS and the 404 and 502 answers must
// carry these and nothing else.
const Headers kCommon = {
    {"access-control-allow-origin", "*"},
    {"access-control-allow-methods", "GET, HEAD, OPTIONS"},
    {"access-control-allow-headers", "Range, Content-Type, Accept, Origin"},
    {"access-control-expose-headers", "Content-Range, Accept-Ranges, Content-Length"},
};

// The expected headers of a media answer, in the order they are sent. The length is that of the
// body for a range and of the whole file for a HEAD, which also has no content-range.
Headers mediaHeaders(qint64 length, const QByteArray& contentRange = {}) {
    Headers headers = kCommon;
    headers.emplaceBack("content-type", "video/mp4");
    headers.emplaceBack("accept-ranges", "bytes");
    headers.emplaceBack("content-length", QByteArray::number(length));
    headers.emplaceBack("cache-control", "no-cache");
    if (!contentRange.isEmpty()) {
        headers.emplaceBack("content-range", contentRange);
    }
    return headers;
}

// The end is the last byte itself, not one past it: the first open window of the ten-million-byte
// file is "bytes 0-2097151/10000000", which is 2097151 - 0 + 1 = 2097152 bytes.
QByteArray contentRange(qint64 start, qint64 end, qint64 size) {
    return "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' +
           QByteArray::number(size);
}

// Headers stay in a list, in the order received and with any repeats, so that a test can compare
// them whole. A status of 0 means the status line held no number.
struct RawAnswer {
    QByteArray statusLine;
    int status = 0;
    Headers headers;
    QByteArray body;

    // Gives the first match, whatever its case. An absent header and an empty one look the same;
    // read() relies on this when it takes an empty content-length to mean that the body runs to
    // the end of the connection.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// A receiver's connection, byte for byte: requests written as given, answers read as sent.
class RawClient {
public:
    // The local address is bound before connecting because the proxy tells receivers apart by the
    // address they come from; port 0 lets the system choose one. Arriving bytes are moved to
    // m_buffer by the readyRead handler, so they come in while a test is waiting and events are
    // handled.
    RawClient(const QUrl& proxyUrl, const QHostAddress& from = QHostAddress("127.0.0.1")) {
        m_socket.bind(from, 0);
        m_socket.connectToHost(QHostAddress(proxyUrl.host()), quint16(proxyUrl.port()));
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            if (!m_paused) {
                m_buffer += m_socket.readAll();
            }
        });
        // Until connected or refused: a refused connection ends at once, not at the limit.
        waitUntil([this] {
            const auto state = m_socket.state();
            return state != QAbstractSocket::HostLookupState &&
                   state != QAbstractSocket::ConnectingState;
        });
        // Kept as it was at this moment: connected() tells whether the connection was ever made,
        // closed() how it stands now. A test of a dead server needs both, since it may refuse the
        // connection or accept it and then close it.
        m_connected = m_socket.state() == QAbstractSocket::ConnectedState;
    }

    bool connected() const { return m_connected; }
    // A paused receiver takes nothing more from the network than its socket's small
    // buffer, as a receiver whose own buffer is full. The system's buffer for the socket is
    // made small too: left to grow (to megabytes on loopback), it would have the proxy pass
    // that much before anything backs up, which a loaded machine takes long to do.
    void pause() {
        // The flag keeps the readyRead handler from emptying the socket. Without it, the limit on
        // the read buffer would never be reached and the socket would go on taking bytes.
        m_paused = true;
        m_socket.setReadBufferSize(16 * 1024);
        // Saved before the next line shrinks it, for resume() to put back. Pause once per resume:
        // a second call in a row would save the small size as the one to restore.
        m_systemBuffer = m_socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    }
    void resume() {
        m_paused = false;
        // In Qt a read buffer size of 0 means no limit.
        m_socket.setReadBufferSize(0);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_systemBuffer);
        // The bytes that came during the pause have had their readyRead signal already, and the
        // handler left them where they were. They are taken here by hand, since another signal
        // comes only with further bytes.
        m_buffer += m_socket.readAll();
    }
    // Whatever arrived before the close remains in m_buffer, so a test may wait for the close
    // first and look at the bytes afterwards.
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket& socket() { return m_socket; }
    // Holds what has arrived and has not been taken by read(). Finding it empty after an answer
    // shows that the proxy sent nothing beyond that answer.
    QByteArray& buffer() { return m_buffer; }

    // Writes the request and returns without waiting for an answer. The target goes out unchanged,
    // with no encoding or checking, so a test can ask for malformed paths. A request body is the
    // caller's to write, along with its Content-Length header.
    void send(const QByteArray& method, const QByteArray& target, const Headers& headers = {}) {
        QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: proxy\r\n";
        for (const auto& [name, value] : headers) {
            out += name + ": " + value + "\r\n";
        }
        out += "\r\n";
        m_socket.write(out);
    }

    // One answer: its head, then as many bytes as its content-length says (none for a
    // HEAD), or, without a length, everything up to the connection's end.
    std::optional<RawAnswer> read(bool headOnly = false,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Ends on a complete head or on the close, whichever comes first. A connection that closes
        // before the blank line therefore gives nullopt below, at once and not at the limit, with
        // the bytes still in m_buffer.
        if (!waitUntil([this] { return m_buffer.contains("\r\n\r\n") || closed(); }, limit)) {
            return std::nullopt;
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return std::nullopt;
        }
        RawAnswer answer;
        // The split is at the line feed, and trimmed() then takes off the carriage return that is
        // left at the end of each line.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        answer.statusLine = lines.value(0).trimmed();
        // "HTTP/1.1 206 Partial Content" splits into "HTTP/1.1", "206" and the rest, giving 206.
        // With no second word, value(1) is empty and the status becomes 0.
        answer.status = answer.statusLine.split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // The 4 is the length of the blank-line mark. After this the buffer starts with the body
        // or, where there is none, with the next answer on the connection.
        m_buffer.remove(0, end + 4);
        const QByteArray lengthText = answer.header("content-length");
        // A HEAD answer gives the length a GET would have, with no body after it; waiting for
        // those bytes would use up the whole limit. If the proxy did send some, they stay in the
        // buffer, where a test can find them.
        if (headOnly || answer.status == 204) {
            return answer;
        }
        if (lengthText.isEmpty()) {
            waitUntil([this] { return closed(); }, limit);
            answer.body = m_buffer;
            m_buffer.clear();
            return answer;
        }
        const qint64 length = lengthText.toLongLong();
        // The result of the wait is not looked at: when the connection closes early or the limit
        // passes, the bytes that did come are returned as a shorter body. Callers must compare the
        // body's size with the length they expect.
        waitUntil([&] { return m_buffer.size() >= length || closed(); }, limit);
        answer.body = m_buffer.left(length);
        // Removes as much as was taken, not the promised length. Bytes past that length stay in
        // the buffer, and the tests of excess data look for them there.
        m_buffer.remove(0, answer.body.size());
        return answer;
    }

    bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitUntil([this] { return closed(); }, limit);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_connected = false;
    bool m_paused = false;
    QVariant m_systemBuffer;
};

WindowsChromecastMp4RangeProxy::LocalAddressPicker loopbackPicker() {
    return
        [](const QHostAddress&) { return std::optional<QHostAddress>(QHostAddress("127.0.0.1")); };
}

// Only the wait a case makes expire is short; every other one keeps its own length, so a
// source on a loaded machine that answers late is still waited for.
Mp4RangeProxyTimings rangeHeadExpiring() {
    Mp4RangeProxyTimings timings;
    timings.rangeOpen = std::chrono::milliseconds(800);
    timings.rangeHead = std::chrono::milliseconds(800);
    return timings;
}
Mp4RangeProxyTimings requestHeadExpiring() {
    Mp4RangeProxyTimings timings;
    timings.requestHead = std::chrono::milliseconds(800);
    return timings;
}

// Turns the expected exception into its message, so that a test can compare it in one line. A task
// that succeeds gives "no failure: " and the URL, which matches no expected message and shows up
// in the test's output. Exceptions other than CastError pass through.
QString failureOf(QCoro::Task<QString> task) {
    try {
        const QString url = runTask(std::move(task));
        return QStringLiteral("no failure: ") + url;
    } catch (const CastError& error) {
        return error.message();
    }
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of its data, so
// no route, remembered size or request count carries over from one case to the next. A function
// ending in _data fills the rows for the test of the same name, which reads them with QFETCH.
class TestMp4RangeProxy : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRangeUpstream> m_upstream;
    // Declared after the source so that it is destroyed before it, the same order as in cleanup():
    // the proxy may still be reading from the source and has to let go of it first.
    std::unique_ptr<WindowsChromecastMp4RangeProxy> m_proxy;

    QUrl registerSource(const QString& source, const QString& receiver = "127.0.0.1") {
        return QUrl(runTask(m_proxy->registerRoute(source, receiver)));
    }
    QUrl registerUpstream() { return registerSource(m_upstream->url()); }
    // Replaces the whole proxy, so call it before registering anything: routes belong to the proxy
    // that made them, and URLs taken from the earlier one lead nowhere.
    void useTimings(const Mp4RangeProxyTimings& timings) {
        m_proxy = std::make_unique<WindowsChromecastMp4RangeProxy>(loopbackPicker(), timings);
    }

private Q_SLOTS:
    void init() {
        m_upstream = std::make_unique<FakeRangeUpstream>(kTenMillion);
        useTimings({});
    }
    void cleanup() {
        m_proxy.reset();
        m_upstream.reset();
    }

    void parsesRanges_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<qint64>("size");
        // Where no range is expected, the end column is 0 and is not compared.
        QTest::addColumn<qint64>("start");  // -1: none
        QTest::addColumn<qint64>("end");
        // An open range ends after one window of 2,097,152 bytes or at the last byte, whichever
        // comes first: from 0 it ends at 0 + 2097151, and from 9999000 in the next row it ends at
        // 9999999, since 9999000 + 2097151 lies past the file.
        QTest::newRow("open from 0: one window") << "bytes=0-" << kTenMillion << 0LL << 2097151LL;
        QTest::newRow("open near the end")
            << "bytes=9999000-" << kTenMillion << 9999000LL << 9999999LL;
        // A suffix counts back from the end: 10000000 - 500 = 9999500. One larger than the file
        // starts at 0 and gives the whole file, with no window applied.
        QTest::newRow("suffix") << "bytes=-500" << kTenMillion << 9999500LL << 9999999LL;
        QTest::newRow("suffix larger than the file")
            << "bytes=-20000000" << kTenMillion << 0LL << 9999999LL;
        // The window limits open ranges alone. These 5,000,001 bytes are more than two windows and
        // are still given in one piece.
        QTest::newRow("explicit end kept") << "bytes=0-5000000" << kTenMillion << 0LL << 5000000LL;
        QTest::newRow("explicit end past the file")
            << "bytes=100-20000000" << kTenMillion << 100LL << 9999999LL;
        QTest::newRow("one byte") << "bytes=0-0" << kTenMillion << 0LL << 0LL;
        QTest::newRow("last byte") << "bytes=9999999-" << kTenMillion << 9999999LL << 9999999LL;
        QTest::newRow("spaces trimmed") << "bytes= 10 - 20 " << kTenMillion << 10LL << 20LL;
        QTest::newRow("first of several") << "bytes=10-20, 30-40" << kTenMillion << 10LL << 20LL;
        // An unreadable end counts as no end, so the window applies: 10 + 2097151 = 2097161. An
        // unreadable start, further down, makes the whole range invalid.
        QTest::newRow("end that does not parse is open")
            << "bytes=10-x" << kTenMillion << 10LL << 2097161LL;
        // Offsets count from 0, so the size itself is already one past the last byte. The last
        // valid start, 9999999, gives one byte in a row above.
        QTest::newRow("start at the size") << "bytes=10000000-" << kTenMillion << -1LL << 0LL;
        QTest::newRow("start past the size")
            << "bytes=20000000-30000000" << kTenMillion << -1LL << 0LL;
        QTest::newRow("end before start") << "bytes=500-100" << kTenMillion << -1LL << 0LL;
        // The last 0 bytes would be an empty range, which a pair of inclusive offsets cannot
        // express.
        QTest::newRow("suffix of 0") << "bytes=-0" << kTenMillion << -1LL << 0LL;
        QTest::newRow("empty suffix") << "bytes=-" << kTenMillion << -1LL << 0LL;
        QTest::newRow("non-numeric start") << "bytes=a-100" << kTenMillion << -1LL << 0LL;
        // Signs are refused in numbers. Qt's own conversion would read "+5" as 5, so the digits
        // have to be checked apart from it.
        QTest::newRow("negative start") << "bytes=--5" << kTenMillion << -1LL << 0LL;
        QTest::newRow("signed start") << "bytes=+5-10" << kTenMillion << -1LL << 0LL;
        QTest::newRow("another unit") << "items=0-10" << kTenMillion << -1LL << 0LL;
        QTest::newRow("no dash") << "bytes=100" << kTenMillion << -1LL << 0LL;
        QTest::newRow("no header") << "" << kTenMillion << -1LL << 0LL;
        QTest::newRow("upper-case unit") << "Bytes=0-10" << kTenMillion << -1LL << 0LL;
        // The start is exactly 2^32, which would become 0 in 32 bits. The end is 4294967296 +
        // 2097151 = 4297064447.
        QTest::newRow("5 GiB: open window past 4 GiB")
            << "bytes=4294967296-" << kFiveGiB << 4294967296LL << 4297064447LL;
        QTest::newRow("5 GiB: last window")
            << "bytes=5368000000-" << kFiveGiB << 5368000000LL << 5368709119LL;
        // Eleven bytes, from six below 2^32 to four above it: in 32 bits the end would wrap to 4
        // and fall before the start.
        QTest::newRow("5 GiB: explicit range across 4 GiB")
            << "bytes=4294967290-4294967300" << kFiveGiB << 4294967290LL << 4294967300LL;
        QTest::newRow("5 GiB: suffix") << "bytes=-10" << kFiveGiB << 5368709110LL << 5368709119LL;
        QTest::newRow("5 GiB: start at the size") << "bytes=5368709120-" << kFiveGiB << -1LL << 0LL;
        // This start has twenty digits and the largest signed 64-bit number has nineteen, so it
        // cannot be converted and gives no range.
        QTest::newRow("5 GiB: 64-bit overflow")
            << "bytes=99999999999999999999-" << kFiveGiB << -1LL << 0LL;
        // Sizes a source may claim: up to the largest one believed, every sum stays in range.
        QTest::newRow("largest size: open window at its end")
            << "bytes=1125899906842000-" << kMaxSourceBytes << 1125899906842000LL
            << kMaxSourceBytes - 1;
        // An end this large has to be cut to the last byte before 1 is added to it for a length:
        // the sum would no longer fit in 64 bits.
        QTest::newRow("largest size: explicit end near 2^63")
            << "bytes=0-9223372036854775807" << kMaxSourceBytes << 0LL << kMaxSourceBytes - 1;
        QTest::newRow("largest size: suffix near 2^63")
            << "bytes=-9223372036854775807" << kMaxSourceBytes << 0LL << kMaxSourceBytes - 1;
        // Between this start and the largest 64-bit number lie 807 bytes, so adding a window of
        // 2097151 would overflow. The size is refused before any such sum is made.
        QTest::newRow("size near 2^63: open window at its end")
            << "bytes=9223372036854775000-" << std::numeric_limits<qint64>::max() << -1LL << 0LL;
        // The same header is valid for a smaller file, so this row shows that the size alone is
        // enough to refuse the range.
        QTest::newRow("size past the largest believed")
            << "bytes=0-" << kMaxSourceBytes + 1 << -1LL << 0LL;
    }
    void parsesRanges() {
        QFETCH(QString, header);
        QFETCH(qint64, size);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const std::optional<ByteRange> range = parseRange(header, size);
        // The message prints the unexpected range when there is one. The check inside it is needed
        // because an empty optional must not be dereferenced.
        if (start < 0) {
            QVERIFY2(!range, qPrintable(range ? QString("%1-%2").arg(range->start).arg(range->end)
                                              : QString()));
        } else {
            QVERIFY(range);
            QCOMPARE(range->start, start);
            QCOMPARE(range->end, end);
        }
    }

    void defaultRangeIsTheFirstMegabyteAndOneByte() {
        // Both ends are inclusive, so 0 to 1048576 is 1,048,577 bytes, one more than a mebibyte.
        // Smaller files end it at their last byte: a size of 1000 gives 0 to 999, and a size of 1
        // gives the single byte 0.
        QCOMPARE(defaultRange(kTenMillion), (ByteRange{0, 1048576}));
        QCOMPARE(defaultRange(kFiveGiB), (ByteRange{0, 1048576}));
        QCOMPARE(defaultRange(1000), (ByteRange{0, 999}));
        QCOMPARE(defaultRange(1), (ByteRange{0, 0}));
    }

    // The same source is registered fifty times: each time it must get a token of its own, while
    // the scheme, host and port stay the same, since one server carries all the routes.
    void registersTokensOfSixteenSmallLettersAndDigits() {
        QSet<QString> tokens;
        QString base;
        for (int i = 0; i < 50; ++i) {
            const QUrl url = registerUpstream();
            const QString path = url.path();
            QVERIFY2(QRegularExpression("^/mp4/[a-z0-9]{16}\\.mp4$").match(path).hasMatch(),
                     qPrintable(path));
            tokens.insert(path);
            const QString origin =
                url.scheme() + "://" + url.host() + ":" + QString::number(url.port());
            QVERIFY(base.isEmpty() || base == origin);
            base = origin;
        }
        QCOMPARE(tokens.size(), 50);
        QCOMPARE(base, m_proxy->baseUrl());
        QVERIFY(m_proxy->baseUrl().startsWith("http://127.0.0.1:"));
    }

    // Three requests run on one connection. The OPTIONS after the HEAD also serves as a probe:
    // body bytes sent with the HEAD answer would stand in front of the next status line and spoil
    // its reading.
    void answersOptionsAndHeadWithExactHeaders() {
        const QUrl url = registerUpstream();
        RawClient client(url);
        QVERIFY(client.connected());
        client.send("OPTIONS", "/anything/at/all");
        auto options = client.read();
        QVERIFY(options);
        QCOMPARE(options->statusLine, QByteArray("HTTP/1.1 204 No Content"));
        QCOMPARE(options->headers, kCommon);
        // The same connection serves the next request.
        client.send("HEAD", url.path().toLatin1());
        auto head = client.read(true);
        QVERIFY(head);
        QCOMPARE(head->statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(head->headers, mediaHeaders(kTenMillion));
        client.send("OPTIONS", url.path().toLatin1());
        auto again = client.read();
        QVERIFY(again);
        QCOMPARE(again->status, 204);
        QVERIFY2(client.buffer().isEmpty(), "a HEAD answer carried a body");
        // The size came from the source's HEAD answer, so no byte of the file had to be fetched.
        QCOMPARE(m_upstream->count("GET"), 0);
    }

    void servesRangesByteExact_data() {
        QTest::addColumn<QByteArray>("range");  // empty: no header
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        // What the source is asked: an open range further than its window (eight windows,
        // here the whole file), so that the next windows continue the same read.
        QTest::addColumn<qint64>("sourceEnd");
        QTest::newRow("open from 0") << QByteArray("bytes=0-") << 0LL << 2097151LL << 9999999LL;
        // The window ends at 4096 + 2097151 = 2099247, while the source is asked for as much as
        // eight windows, here cut by the file at 9999999.
        QTest::newRow("open, an end that is no number")
            << QByteArray("bytes=4096-x") << 4096LL << 4096LL + 2097151 << 9999999LL;
        QTest::newRow("open near the end")
            << QByteArray("bytes=9999000-") << 9999000LL << 9999999LL << 9999999LL;
        QTest::newRow("suffix") << QByteArray("bytes=-500") << 9999500LL << 9999999LL << 9999999LL;
        // A range with an explicit end is asked of the source exactly as it stands, with no
        // reading ahead.
        QTest::newRow("explicit 5,000,001 bytes")
            << QByteArray("bytes=0-5000000") << 0LL << 5000000LL << 5000000LL;
        QTest::newRow("explicit end past the file")
            << QByteArray("bytes=9000000-20000000") << 9000000LL << 9999999LL << 9999999LL;
        QTest::newRow("first of several")
            << QByteArray("bytes=100-199,300-399") << 100LL << 199LL << 199LL;
        // A range that cannot be met is answered with the default window and status 206. The
        // source is asked for that window alone, not for eight, as it would be for an open range.
        QTest::newRow("unsatisfiable: default window, never 416")
            << QByteArray("bytes=10000000-") << 0LL << 1048576LL << 1048576LL;
        QTest::newRow("end before start: default window")
            << QByteArray("bytes=500-100") << 0LL << 1048576LL << 1048576LL;
        QTest::newRow("another unit: default window")
            << QByteArray("items=0-5") << 0LL << 1048576LL << 1048576LL;
        QTest::newRow("no header: default window") << QByteArray() << 0LL << 1048576LL << 1048576LL;
    }
    void servesRangesByteExact() {
        QFETCH(QByteArray, range);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, sourceEnd);
        const QUrl url = registerUpstream();
        RawClient client(url);
        QVERIFY(client.connected());
        Headers headers;
        // An empty value in the table means that no Range header is sent at all, which is a
        // different request from one with an empty header.
        if (!range.isEmpty()) {
            headers.emplaceBack("Range", range);
        }
        client.send("GET", url.path().toLatin1(), headers);
        auto answer = client.read();
        QVERIFY(answer);
        const qint64 length = end - start + 1;
        QCOMPARE(answer->statusLine, QByteArray("HTTP/1.1 206 Partial Content"));
        QCOMPARE(answer->headers, mediaHeaders(length, contentRange(start, end, kTenMillion)));
        QCOMPARE(answer->body.size(), length);
        QVERIFY(answer->body == upstreamBytes(start, length));
        // The source was asked for exactly that range, uncompressed.
        const auto gets = m_upstream->requests;
        QCOMPARE(m_upstream->count("GET"), 1);
        // The list also holds the HEAD that asked for the size. That comes first, so the last
        // entry is the GET for the range.
        const auto& get = gets.last();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.header("range"),
                 "bytes=" + QByteArray::number(start) + '-' + QByteArray::number(sourceEnd));
        QCOMPARE(get.count("range"), 1);
        // The offsets and lengths promised to the receiver are those of the plain file; a
        // compressed answer would match neither.
        QCOMPARE(get.header("accept-encoding"), QByteArray("identity"));
        QCOMPARE(get.count("accept-encoding"), 1);
        QCOMPARE(get.target, QByteArray("/media/file.mp4"));
        // The answer was complete: the connection is kept for the next request.
        QVERIFY(!client.closed());
    }

    // The query after the path must not keep the route from being found, and the body must be read
    // away. Were it left in the stream, the next request would begin with "abcHEAD" and not be
    // understood.
    void postIsServedLikeGet() {
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("POST", url.path().toLatin1() + "?x=1",
                    {{"Range", "bytes=10-19"}, {"Content-Length", "3"}});
        client.socket().write("abc");
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 206);
        QVERIFY(answer->body == upstreamBytes(10, 10));
        // The body was skipped: the next request on the connection is read as one.
        client.send("HEAD", url.path().toLatin1());
        auto head = client.read(true);
        QVERIFY(head);
        QCOMPARE(head->status, 200);
    }

    void askesTheSizeOnceForTwoGets() {
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
        auto first = client.read();
        QVERIFY(first);
        // A jump, so that the second window needs a source read of its own.
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=5000000-"}});
        auto second = client.read();
        QVERIFY(second);
        QCOMPARE(first->status, 206);
        QCOMPARE(second->status, 206);
        QVERIFY(second->body == upstreamBytes(5000000, 2097152));
        // The size is kept with the route: two GETs, each with its own source read, cost a single
        // HEAD.
        QCOMPARE(m_upstream->count("HEAD"), 1);
        QCOMPARE(m_upstream->count("GET"), 2);
        QCOMPARE(m_upstream->requests.first().method, QByteArray("HEAD"));
        QCOMPARE(m_upstream->requests.first().header("accept-encoding"), QByteArray("identity"));
    }

    void findsTheSizeByOneByteRangeWhenHeadGivesNone_data() {
        QTest::addColumn<bool>("headRefused");
        QTest::newRow("HEAD refused") << true;
        QTest::newRow("HEAD without length") << false;
    }
    void findsTheSizeByOneByteRangeWhenHeadGivesNone() {
        QFETCH(bool, headRefused);
        if (headRefused) {
            m_upstream->statusForHead = 405;
        } else {
            m_upstream->mode = FakeRangeUpstream::Mode::NoLength;
        }
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("HEAD", url.path().toLatin1());
        auto head = client.read(true);
        QVERIFY(head);
        QCOMPARE(head->headers, mediaHeaders(kTenMillion));
        // First the HEAD, then a GET for byte 0 alone. A 206 answer names the full size after the
        // slash of its content-range, so one byte is enough to learn it.
        QCOMPARE(m_upstream->requests.size(), 2);
        QCOMPARE(m_upstream->requests[1].method, QByteArray("GET"));
        QCOMPARE(m_upstream->requests[1].header("range"), QByteArray("bytes=0-0"));
        QCOMPARE(m_upstream->requests[1].header("accept-encoding"), QByteArray("identity"));
    }

    void answers502WhileNoSizeIsFoundAndAsksAgain() {
        m_upstream->statusForHead = 404;
        m_upstream->statusForGet = 404;
        const QUrl url = registerUpstream();
        {
            RawClient client(url);
            client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
            auto answer = client.read();
            QVERIFY(answer);
            QCOMPARE(answer->statusLine, QByteArray("HTTP/1.1 502 Bad Gateway"));
            QCOMPARE(answer->headers, kCommon);
            QVERIFY(answer->body.isEmpty());
            QVERIFY(client.waitClosed());
        }
        // The one GET is the one-byte request for the size. With no size there is nothing to
        // compute a range from, so the range itself is never asked for.
        QCOMPARE(m_upstream->count("HEAD"), 1);
        QCOMPARE(m_upstream->count("GET"), 1);
        // The source recovers: the next request asks again and is served.
        m_upstream->statusForHead.reset();
        m_upstream->statusForGet.reset();
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=100-"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 206);
        QVERIFY(answer->body == upstreamBytes(100, 2097152));
        // A failed search for the size is not remembered. If it were, a source that was briefly
        // away would leave the route dead for good.
        QCOMPARE(m_upstream->count("HEAD"), 2);
    }

    // A source that claims a size near 2^63, by HEAD or by its one-byte range, gives no
    // size: the receiver gets 502, and no offset is ever computed from it.
    void claimedSizeNear2To63IsNoSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("headRefused");
        QTest::newRow("2^63 - 1 by HEAD") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("2^63 - 1 by the one-byte range")
            << std::numeric_limits<qint64>::max() << true;
        QTest::newRow("just past the largest believed") << kMaxSourceBytes + 1 << false;
    }
    void claimedSizeNear2To63IsNoSize() {
        QFETCH(qint64, size);
        QFETCH(bool, headRefused);
        m_upstream->size = size;
        if (headRefused) {
            m_upstream->statusForHead = 405;
        }
        const QUrl url = registerUpstream();
        RawClient client(url);
        // For the rows claiming 2^63 - 1 this start lies inside the claimed size. Had the claim
        // been believed, the end of the window would have been computed past the largest 64-bit
        // number.
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=9223372036854775000-"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->statusLine, QByteArray("HTTP/1.1 502 Bad Gateway"));
        QCOMPARE(m_upstream->count("GET"), 1);  // the one-byte size probe, no range fetched
    }

    void passesOnlyTheRightBytes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("getStatus");  // 0: none forced
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        // The forced status strikes GET requests alone. HEAD still gives the size, so the failure
        // comes at the range itself and not in the search for the size.
        QTest::newRow("source 404 for the range: 502")
            << int(FakeRangeUpstream::Mode::Ranges) << 404 << QByteArray("bytes=0-") << 502;
        QTest::newRow("source 500 for the range: 502")
            << int(FakeRangeUpstream::Mode::Ranges) << 500 << QByteArray("bytes=0-") << 502;
        // A source that ignores the range sends the file from byte 0. Passed on for a start of
        // 5000, those bytes would be the wrong ones under correct-looking headers, so the answer
        // is refused before any is sent.
        QTest::newRow("whole file for a later start: 502")
            << int(FakeRangeUpstream::Mode::RangeIgnored) << 0 << QByteArray("bytes=5000-") << 502;
        // From a start of 0 the whole file begins with the very bytes asked for, so they can be
        // passed on and cut after 2097152.
        QTest::newRow("whole file for a start of 0: passes, cut")
            << int(FakeRangeUpstream::Mode::RangeIgnored) << 0 << QByteArray("bytes=0-") << 206;
    }
    void passesOnlyTheRightBytes() {
        QFETCH(int, mode);
        QFETCH(int, getStatus);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        m_upstream->mode = FakeRangeUpstream::Mode(mode);
        if (getStatus != 0) {
            m_upstream->statusForGet = getStatus;
        }
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", range}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        if (status == 502) {
            QCOMPARE(answer->headers, kCommon);
            QVERIFY(answer->body.isEmpty());
        } else {
            QCOMPARE(answer->headers, mediaHeaders(2097152, contentRange(0, 2097151, kTenMillion)));
            QVERIFY(answer->body == upstreamBytes(0, 2097152));
        }
        // No answer that was cut or refused keeps its connection.
        QVERIFY(client.waitClosed());
        QVERIFY(client.buffer().isEmpty());
    }

    // Both faults show up after the 206 head has gone out, so the status can no longer change. A
    // close before the promised length is what tells the receiver that its body is incomplete:
    // here 1000 bytes out of 2,097,152.
    void cutsExcessAndClosesShortBodies_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("delivered");
        QTest::newRow("excess cut at the length")
            << int(FakeRangeUpstream::Mode::Excess) << 2097152LL;
        QTest::newRow("early end leaves it short")
            << int(FakeRangeUpstream::Mode::EarlyEnd) << 1000LL;
    }
    void cutsExcessAndClosesShortBodies() {
        QFETCH(int, mode);
        QFETCH(qint64, delivered);
        m_upstream->mode = FakeRangeUpstream::Mode(mode);
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=4096-"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->headers,
                 mediaHeaders(2097152, contentRange(4096, 4096 + 2097151, kTenMillion)));
        QVERIFY(client.waitClosed());
        // read() takes at most the promised length and leaves the rest in the buffer, so the two
        // are added up: any excess passed on would raise the sum above 2097152.
        QCOMPARE(answer->body.size() + client.buffer().size(), delivered);
        QVERIFY(answer->body == upstreamBytes(4096, delivered));
    }

    // A receiver reads a file as one open range after the other on its connection: each
    // window that starts where the last one ended continues the source read the last one
    // opened, until that read's eight windows are used; a jump opens a read of its own, and
    // the read it left waits for a return to it.
    void openWindowsInARowShareOneSourceRead_data() {
        QTest::addColumn<QList<qint64>>("starts");
        QTest::addColumn<qint64>("rangeCap");  // 0: the source gives every range whole
        QTest::addColumn<QList<QByteArray>>("sourceRanges");
        const qint64 w = 2097152;
        // Eight windows are 8 * 2097152 = 16777216 bytes, so the first read asks for bytes 0 to
        // 16777215 and the two later windows need no request of their own.
        QTest::newRow("three in a row")
            << QList<qint64>{0, w, 2 * w} << 0LL << QList<QByteArray>{"bytes=0-16777215"};
        // The ninth window starts at 8 * 2097152 = 16777216, the first byte past the first read,
        // so it opens a second one of the same length, ending at 33554431.
        QTest::newRow("past the read's eight windows")
            << QList<qint64>{0, w, 2 * w, 3 * w, 4 * w, 5 * w, 6 * w, 7 * w, 8 * w} << 0LL
            << QList<QByteArray>{"bytes=0-16777215", "bytes=16777216-33554431"};
        // Each jump goes to the byte where a waiting read stands, so four windows cost two
        // requests. The second read is cut by the file: 30000000 + 16777215 would lie past
        // 39999999.
        QTest::newRow("a jump, then back")
            << QList<qint64>{0, 30000000, w, 30000000 + w} << 0LL
            << QList<QByteArray>{"bytes=0-16777215", "bytes=30000000-39999999"};
        // After two windows the first read stands at 4194304. It cannot go back, so a return to 0
        // needs a new request even though those bytes went through before.
        QTest::newRow("a jump back to a start already served")
            << QList<qint64>{0, w, 0} << 0LL
            << QList<QByteArray>{"bytes=0-16777215", "bytes=0-16777215"};
        // A source that gives less than asked, but each window whole: every window then
        // reads afresh, and the receiver's connection is still kept.
        QTest::newRow("a source that caps its ranges")
            << QList<qint64>{0, w, 2 * w} << 3000000LL
            << QList<QByteArray>{"bytes=0-16777215", "bytes=2097152-18874367",
                                 "bytes=4194304-20971519"};
    }
    void openWindowsInARowShareOneSourceRead() {
        QFETCH(QList<qint64>, starts);
        QFETCH(qint64, rangeCap);
        QFETCH(QList<QByteArray>, sourceRanges);
        // Set before the first request, because the proxy asks for the size once and keeps it.
        // Forty million bytes leave room for two full reads of eight windows.
        m_upstream->size = 40'000'000;
        // A cap of 3,000,000 bytes covers one window but leaves 902,848 for the next, less than
        // the 2,097,152 it needs. The rest of the read is therefore of no use to the following
        // window.
        if (rangeCap > 0) {
            m_upstream->rangeCap = rangeCap;
        }
        const QUrl url = registerUpstream();
        RawClient client(url);
        for (const qint64 start : starts) {
            client.send("GET", url.path().toLatin1(),
                        {{"Range", "bytes=" + QByteArray::number(start) + '-'}});
            auto answer = client.read();
            QVERIFY(answer);
            const qint64 length = std::min<qint64>(2097152, 40'000'000 - start);
            QCOMPARE(answer->headers,
                     mediaHeaders(length, contentRange(start, start + length - 1, 40'000'000)));
            QCOMPARE(answer->body.size(), length);
            QVERIFY(answer->body == upstreamBytes(start, length));
        }
        QList<QByteArray> asked;
        for (const auto& request : m_upstream->requests) {
            // Leaves out the HEAD that asked for the size, so the list holds just the reads opened
            // for windows.
            if (request.method == "GET") {
                asked << request.header("range");
            }
        }
        QCOMPARE(asked, sourceRanges);
        QVERIFY(!client.closed());
    }

    // A source read whose next window is never asked for holds the source only for its
    // wait; at most two wait for one route, whatever the receiver leaves behind.
    void unfollowedSourceReadsAreDropped() {
        Mp4RangeProxyTimings timings;
        timings.parkedIdle = std::chrono::milliseconds(300);
        useTimings(timings);
        m_upstream->size = 40'000'000;
        const QUrl url = registerUpstream();
        RawClient client(url);
        // None of these starts is where an earlier window ended, so each request opens a read of
        // its own and leaves it behind.
        for (const qint64 start : {0LL, 10'000'000LL, 20'000'000LL}) {
            client.send("GET", url.path().toLatin1(),
                        {{"Range", "bytes=" + QByteArray::number(start) + '-'}});
            auto answer = client.read();
            QVERIFY(answer);
            QVERIFY(answer->body == upstreamBytes(start, 2097152));
        }
        // The oldest of the three was dropped to keep two, each holding at most its reply's
        // read-ahead; those two go at their time, and the source with them.
        const qint64 waiting = m_proxy->bufferedBytes().fromSources;
        // The limit for each read is 1280 KiB: the 1 MiB a reply reads ahead and 256 KiB to spare.
        // A third read still held could push the sum beyond two such shares.
        QVERIFY2(waiting <= 2 * 1280 * 1024, qPrintable(QString::number(waiting)));
        // QTRY_COMPARE looks again and again for up to five seconds by default, far longer than
        // the 300 ms a waiting read is given here.
        QTRY_COMPARE(m_proxy->bufferedBytes().fromSources, 0);
        QTRY_COMPARE(m_upstream->openConnections(), 0);
        // The window after an expired read is fetched afresh.
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=22097152-"}});
        auto answer = client.read();
        QVERIFY(answer);
        QVERIFY(answer->body == upstreamBytes(22097152, 2097152));
        // The last request starts at 20000000 + 2097152, just where the third read would have gone
        // on. Had that read still been there, the count would be 3.
        QCOMPARE(m_upstream->count("GET"), 4);
    }

    void holdsTheSourceBackWhileTheReceiverReadsNothing() {
        m_upstream->size = kFiveGiB;
        const QUrl url = registerUpstream();
        RawClient client(url);
        // Paused before the request goes out, so that no part of the answer slips through at full
        // speed.
        client.pause();
        // One explicit gibibyte: nothing but the receiver's pace limits it.
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-1073741823"}});
        // The proxy stops taking the source's bytes once the receiver's queue is full, so
        // they wait in the source's reply instead of piling up in memory.
        // At most 1 MiB waits in each: the receiver's queue is filled to 1 MiB and no further,
        // and the source's reply reads 1 MiB ahead. How much of that 1 MiB the reply shows
        // at once depends on how the network thread hands it over, so the wait is for the
        // full queue with source bytes waiting behind it that no longer grow between two
        // looks (without the hold they grow by megabytes between any two).
        qint64 lastFromSources = -1;
        // The starting value of -1 can never equal a real count, so the first look never passes
        // and at least two are made.
        QVERIFY(waitUntil([&] {
            const auto now = m_proxy->bufferedBytes();
            const bool settled = now.toReceivers >= 1024 * 1024 && now.fromSources > 0 &&
                                 now.fromSources == lastFromSources;
            lastFromSources = now.fromSources;
            return settled;
        }));
        const auto held = m_proxy->bufferedBytes();
        // With the wait above asking for at least 1 MiB, this fixes the queue at exactly 1 MiB.
        // The source side has a looser limit, with 256 KiB to spare over its 1 MiB.
        QVERIFY2(held.toReceivers <= 1024 * 1024, qPrintable(QString::number(held.toReceivers)));
        QVERIFY2(held.fromSources <= 1280 * 1024, qPrintable(QString::number(held.fromSources)));
        client.resume();
        // 8 MiB is well over what the proxy was holding in both places, so reaching it shows that
        // the source is being read again and not just that the held bytes were released.
        const qint64 wanted = 8 * 1024 * 1024;
        QVERIFY(waitUntil([&] { return client.buffer().size() >= wanted; }));
        // Looked at directly in the buffer, since read() would wait for the whole gibibyte. The
        // wanted count includes the head, so the comparison covers wanted - headEnd bytes of the
        // body.
        const qsizetype headEnd = client.buffer().indexOf("\r\n\r\n") + 4;
        QVERIFY(client.buffer().startsWith("HTTP/1.1 206 Partial Content\r\n"));
        QVERIFY(client.buffer().mid(headEnd, wanted - headEnd) ==
                upstreamBytes(0, wanted - headEnd));
    }

    void answersBare500WhenTheSourceStalls() {
        useTimings(rangeHeadExpiring());
        m_upstream->mode = FakeRangeUpstream::Mode::StallHead;
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
        // The whole answer is compared as raw bytes, so the test waits for the close and does not
        // parse. This 500 has no headers at all, not even the common ones, and nothing but the
        // close marks its end.
        QVERIFY(client.waitClosed());
        QCOMPARE(client.buffer(), QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n"));
    }

    void answers500WhenTheSourceIsGone() {
        const QUrl url = registerUpstream();
        RawClient client(url);
        client.send("HEAD", url.path().toLatin1());
        // This makes the proxy learn the size while the source is still there. The later GET then
        // fails on the range itself; with no size known, the answer would be 502 and not 500.
        QVERIFY(client.read(true));
        m_upstream.reset();
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
        QVERIFY(client.waitClosed());
        QCOMPARE(client.buffer(), QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n"));
    }

    // Covers the two states a connection can be left in: one in the middle of a body that has
    // stopped coming, and one idle between two requests.
    void stopClosesEveryConnectionMidStream() {
        m_upstream->mode = FakeRangeUpstream::Mode::StallBody;
        m_upstream->stallAfterBytes = 5000;
        const QUrl url = registerUpstream();
        RawClient stalled(url);
        stalled.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
        RawClient idle(url);
        idle.send("OPTIONS", "/");
        QVERIFY(idle.read());
        // The count includes the head, so this shows that the answer is under way, not that all
        // 5000 body bytes have arrived.
        QVERIFY(waitUntil([&] { return stalled.buffer().size() >= 5000; }));
        QVERIFY(stalled.buffer().startsWith("HTTP/1.1 206 Partial Content\r\n"));
        QVERIFY(!stalled.closed());
        m_proxy->stop();
        QVERIFY(stalled.waitClosed());
        QVERIFY(idle.waitClosed());
        QVERIFY(!m_proxy->isRunning());
        QVERIFY(m_proxy->baseUrl().isEmpty());
        // The source's request was dropped too.
        QVERIFY(waitUntil([&] { return m_upstream->openConnections() == 0; }));
        // The old URL is dead; a new registration starts afresh on another server.
        RawClient late(url);
        QVERIFY(!late.connected() || late.waitClosed());
        m_upstream->mode = FakeRangeUpstream::Mode::Ranges;
        const QUrl fresh = registerUpstream();
        QVERIFY(fresh.path() != url.path());
        RawClient client(fresh);
        // Asks the new server for the old path. The 404 shows that stop() forgot the routes as
        // well as closing the connections.
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-"}});
        auto old = client.read();
        QVERIFY(old);
        QCOMPARE(old->status, 404);
    }

    void answers404ForUnknownPathsAndOtherPeers_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("target");  // "TOKEN" stands for the route's token
        QTest::newRow("unregistered token")
            << "127.0.0.1" << QByteArray("/mp4/abcdefabcdefabcd.mp4");
        QTest::newRow("no .mp4 ending") << "127.0.0.1" << QByteArray("/mp4/TOKEN");
        QTest::newRow("outside /mp4/") << "127.0.0.1" << QByteArray("/media/TOKEN.mp4");
        QTest::newRow("empty token") << "127.0.0.1" << QByteArray("/mp4/.mp4");
        // The token is valid here and the path is right; the address the request comes from is all
        // that differs from the one the route was registered for.
        QTest::newRow("another peer") << "127.0.0.2" << QByteArray("/mp4/TOKEN.mp4");
    }
    void answers404ForUnknownPathsAndOtherPeers() {
        QFETCH(QString, peer);
        QFETCH(QByteArray, target);
        const QUrl url = registerUpstream();
        // Skips the five characters of "/mp4/" and takes the sixteen of the token, leaving out
        // ".mp4".
        const QByteArray token = url.path().toLatin1().mid(5, 16);
        RawClient client(url, QHostAddress(peer));
        QVERIFY(client.connected());
        // Makes sure the binding took effect. Otherwise the row for another peer would be speaking
        // from the wrong address.
        QCOMPARE(client.socket().localAddress(), QHostAddress(peer));
        client.send("GET", target.replace("TOKEN", token), {{"Range", "bytes=0-"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->statusLine, QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(answer->headers, kCommon);
        QVERIFY(client.waitClosed());
        QVERIFY(client.buffer().isEmpty());
        // Not even the size was asked for: the path and the peer are checked before the source is
        // contacted.
        QCOMPARE(m_upstream->requests.size(), 0);
    }

    void servesARouteToItsOwnReceiver() {
        const QUrl url = registerSource(m_upstream->url(), "127.0.0.2");
        RawClient client(url, QHostAddress("127.0.0.2"));
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=-100"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 206);
        QVERIFY(answer->body == upstreamBytes(kTenMillion - 100, 100));
    }

    void refusesSourcesThatAreNotHttp_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("qrc") << "qrc:/assets/logo.png";
        QTest::newRow("data") << "data:video/mp4;base64,AAAA";
        QTest::newRow("ftp") << "ftp://127.0.0.1/movie.mp4";
        QTest::newRow("no scheme") << "/media/movie.mp4";
        // The scheme is allowed, but with three slashes the host is empty, so there is nowhere to
        // send the request.
        QTest::newRow("no host") << "http:///movie.mp4";
    }
    void refusesSourcesThatAreNotHttp() {
        QFETCH(QString, source);
        QCOMPARE(failureOf(m_proxy->registerRoute(source, "127.0.0.1")),
                 QStringLiteral("Endereco de midia nao suportado para cast"));
        // The source is checked before the server is started, so a refusal leaves nothing
        // listening.
        QVERIFY(!m_proxy->isRunning());
    }

    void refusesAReceiverWithoutLocalAddress_data() {
        QTest::addColumn<QString>("picked");  // empty: none
        QTest::addColumn<QString>("receiver");
        QTest::newRow("no network holds it") << ""
                                             << "192.168.77.5";
        QTest::newRow("wildcard never bound") << "0.0.0.0"
                                              << "127.0.0.1";
        QTest::newRow("receiver not an address") << "127.0.0.1"
                                                 << "sala";
    }
    void refusesAReceiverWithoutLocalAddress() {
        QFETCH(QString, picked);
        QFETCH(QString, receiver);
        // A proxy of its own, since the one from init() has a picker that answers for any
        // receiver. The chosen address is captured by value, so the picker holds its own copy.
        WindowsChromecastMp4RangeProxy proxy([picked](const QHostAddress&) {
            return picked.isEmpty() ? std::nullopt
                                    : std::optional<QHostAddress>(QHostAddress(picked));
        });
        QCOMPARE(failureOf(proxy.registerRoute(m_upstream->url(), receiver)),
                 QStringLiteral("Sem endereco local para o receptor"));
        QVERIFY(!proxy.isRunning());
    }

    void systemPickerBindsTheLoopbackForALoopbackReceiver() {
        WindowsChromecastMp4RangeProxy proxy;
        const QUrl url(runTask(proxy.registerRoute(m_upstream->url(), "127.0.0.2")));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(url.port() > 0);
    }

    void followsOnlySafeRedirects_data() {
        QTest::addColumn<QByteArray>("location");  // "UP" stands for the source's origin
        QTest::addColumn<int>("status");
        QTest::newRow("http to http") << QByteArray("UP/media/file.mp4") << 206;
        QTest::newRow("http to file") << QByteArray("file:///etc/passwd") << 502;
        // The path redirects to itself, so following it would never end. The proxy has to give up
        // and answer 502.
        QTest::newRow("loop") << QByteArray("UP/start.mp4") << 502;
    }
    void followsOnlySafeRedirects() {
        QFETCH(QByteArray, location);
        QFETCH(int, status);
        const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(m_upstream->port());
        m_upstream->redirects = {{"/start.mp4", location.replace("UP", origin)}};
        const QUrl url = registerSource(m_upstream->url("/start.mp4"));
        RawClient client(url);
        client.send("GET", url.path().toLatin1(), {{"Range", "bytes=0-99"}});
        auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        if (status == 206) {
            QVERIFY(answer->body == upstreamBytes(0, 100));
        }
        // At most 18 requests in all, which keeps a source that redirects in a circle from being
        // asked without end.
        QVERIFY(m_upstream->requests.size() <= 3 * (1 + 5));
    }

    // Neither client sends the blank line that ends a head: one stops in the middle of the first
    // line, the other fills a single header with 17 KiB. Both are closed without an answer.
    void closesAReceiverThatNeverEndsItsHead() {
        useTimings(requestHeadExpiring());
        const QUrl url = registerUpstream();
        RawClient slow(url);
        slow.socket().write("GET /mp4/");
        QVERIFY(slow.waitClosed());
        QVERIFY(slow.buffer().isEmpty());
        RawClient big(url);
        big.socket().write("GET / HTTP/1.1\r\nX-Fill: " + QByteArray(17 * 1024, 'a'));
        QVERIFY(big.waitClosed());
        QVERIFY(big.buffer().isEmpty());
    }

    void transformerSendsOnlyMp4ThroughTheProxy_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("proxied");
        QTest::newRow("mp4") << int(CastMediaType::mp4) << true;
        QTest::newRow("hls") << int(CastMediaType::hls) << false;
        QTest::newRow("mkv") << int(CastMediaType::mkv) << false;
        QTest::newRow("mpegTs") << int(CastMediaType::mpegTs) << false;
    }
    void transformerSendsOnlyMp4ThroughTheProxy() {
        QFETCH(int, type);
        QFETCH(bool, proxied);
        WindowsChromecastMp4ProxyTransformer transformer("127.0.0.1", *m_proxy);
        CastMedia media;
        media.url = m_upstream->url();
        media.type = CastMediaType(type);
        const CastTransformedMedia sent = runTask(transformer.transform(media));
        QCOMPARE(int(sent.type), type);
        if (!proxied) {
            QCOMPARE(sent.url, media.url);
            // Other types keep their URL, and the proxy is not even started for them.
            QVERIFY(!m_proxy->isRunning());
            return;
        }
        QVERIFY(sent.url.startsWith(m_proxy->baseUrl() + "/mp4/"));
        RawClient client{QUrl(sent.url)};
        // Fetching real bytes shows that the URL leads to a working route for this receiver, and
        // not just that it has the right form.
        client.send("GET", QUrl(sent.url).path().toLatin1(), {{"Range", "bytes=0-9"}});
        auto answer = client.read();
        QVERIFY(answer);
        QVERIFY(answer->body == upstreamBytes(0, 10));
    }
};

// Runs the tests with an event loop but no graphical interface, so no display is needed. The
// include after it is required because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestMp4RangeProxy)
#include "tst_mp4_range_proxy.moc"
