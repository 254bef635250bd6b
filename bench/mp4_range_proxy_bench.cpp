// Reads a 256 MiB file from the development gateway's /media/ as a Chromecast does, from
// 127.0.0.2: through the MP4 range proxy (successive open ranges on one connection) and
// directly with the same ranges, alternately (proxy, direct, proxy, direct ...) so that both
// see the same machine load (the reader on a thread of its own, as a receiver is another
// machine); then a reader that takes 1 MB/s of one long range while the proxy's resident
// memory and its buffered bytes are sampled (both must stay flat: the source is read only
// as fast as the receiver takes the bytes).
//   build/bench/bench_mp4_range_proxy_bench [MiB] [seconds of the slow reader] [rounds]
// Build it in Release (a separate build folder) for figures worth quoting.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "bench_gateway.h"
#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"
#include "run_task.h"
#include "test_env.h"

#include <QAbstractEventDispatcher>

using corvane::cast::WindowsChromecastMp4RangeProxy;
using corvane::test::runTask;

namespace {

long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Runs the calling thread's event loop until cond() holds, sleeping only while
// there is nothing to do, so no poll interval shows in the timings.
template <typename Cond>
bool spin(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    while (!cond()) {
        if (clock.elapsed() > limit.count()) {
            return false;
        }
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The reader stands for the receiver, another machine: it runs on its own thread, for the
// proxy's passes and the direct ones alike, while this thread's loop serves the proxy.
template <typename Work>
auto onReaderThread(Work work) -> decltype(work()) {
    decltype(work()) result;
    std::atomic<bool> finished = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result = work();
        finished = true;
    }));
    thread->start();
    spin([&] { return finished.load(); }, std::chrono::minutes(10));
    thread->wait();
    return result;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

struct Range {
    qint64 start;
    qint64 end;
};

struct Pass {
    qint64 bytes = 0;
    double seconds = 0;
    std::vector<double> firstByteMs;
    std::vector<Range> ranges;
    bool ok = true;
};

// One answer on a socket: the head, then its content-length of body. Returns the body's
// length, or -1; `firstByte` is set when the first body byte (or the head, for an empty
// body) is in.
qint64 readAnswer(QTcpSocket& socket, QByteArray& buffer, QElapsedTimer& sent, double& firstByte,
                  Range& served) {
    firstByte = -1;
    if (!spin([&] {
            buffer += socket.readAll();
            return buffer.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        })) {
        return -1;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return -1;
    }
    const QByteArray head = buffer.left(end).toLower();
    buffer.remove(0, end + 4);
    if (!head.startsWith("http/1.1 206")) {
        std::fprintf(stderr, "unexpected answer: %s\n", head.left(40).constData());
        return -1;
    }
    qint64 length = -1;
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith("content-length:")) {
            length = line.mid(15).trimmed().toLongLong();
        } else if (line.startsWith("content-range:")) {
            const QByteArray rangeText = line.mid(14).trimmed().mid(6);  // "bytes "
            served.start = rangeText.left(rangeText.indexOf('-')).toLongLong();
            served.end = rangeText
                             .mid(rangeText.indexOf('-') + 1,
                                  rangeText.indexOf('/') - rangeText.indexOf('-') - 1)
                             .toLongLong();
        }
    }
    qint64 got = 0;
    auto take = [&] {
        const qint64 n = std::min<qint64>(buffer.size(), length - got);
        if (n > 0 && firstByte < 0) {
            firstByte = double(sent.nsecsElapsed()) / 1e6;
        }
        got += n;
        buffer.remove(0, n);
    };
    take();
    const bool complete = spin([&] {
        buffer += socket.readAll();
        take();
        return got >= length || socket.state() != QAbstractSocket::ConnectedState;
    });
    return complete && got == length ? got : -1;
}

QTcpSocket* openFrom127002(const QString& host, quint16 port) {
    auto* socket = new QTcpSocket;
    socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    socket->connectToHost(QHostAddress(host), port);
    if (!socket->waitForConnected(5000)) {
        delete socket;
        return nullptr;
    }
    return socket;
}

// Through the proxy: "bytes=N-" one after the other on one connection, as a receiver
// reads a file from its start.
Pass readThroughProxy(const QUrl& url, qint64 size) {
    Pass pass;
    std::unique_ptr<QTcpSocket> socket(openFrom127002(url.host(), quint16(url.port())));
    if (!socket) {
        pass.ok = false;
        return pass;
    }
    QByteArray buffer;
    QElapsedTimer total;
    total.start();
    qint64 offset = 0;
    while (offset < size) {
        QElapsedTimer sent;
        sent.start();
        socket->write("GET " + url.path().toLatin1() +
                      " HTTP/1.1\r\nHost: " + url.host().toLatin1() +
                      "\r\nRange: bytes=" + QByteArray::number(offset) + "-\r\n\r\n");
        double firstByte = 0;
        Range served{};
        const qint64 got = readAnswer(*socket, buffer, sent, firstByte, served);
        if (got <= 0 || served.start != offset) {
            pass.ok = false;
            return pass;
        }
        pass.firstByteMs.push_back(firstByte);
        pass.ranges.push_back(served);
        pass.bytes += got;
        offset += got;
    }
    pass.seconds = double(total.nsecsElapsed()) / 1e9;
    return pass;
}

// Straight from the gateway with the ranges the proxy served. The gateway closes every
// connection after its answer, so each range opens its own.
Pass readDirect(const QString& host, quint16 port, const QString& path,
                const std::vector<Range>& ranges) {
    Pass pass;
    QElapsedTimer total;
    total.start();
    for (const Range& range : ranges) {
        QElapsedTimer sent;
        sent.start();
        std::unique_ptr<QTcpSocket> socket(openFrom127002(host, port));
        if (!socket) {
            pass.ok = false;
            return pass;
        }
        socket->write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: gateway\r\nRange: bytes=" +
                      QByteArray::number(range.start) + '-' + QByteArray::number(range.end) +
                      "\r\n\r\n");
        QByteArray buffer;
        double firstByte = 0;
        Range served{};
        const qint64 got = readAnswer(*socket, buffer, sent, firstByte, served);
        if (got != range.end - range.start + 1) {
            pass.ok = false;
            return pass;
        }
        pass.firstByteMs.push_back(firstByte);
        pass.bytes += got;
    }
    pass.seconds = double(total.nsecsElapsed()) / 1e9;
    return pass;
}

void report(const char* name, const Pass& pass) {
    std::printf(
        "%-8s %8.1f MB/s  first byte median %6.2f ms  p95 %6.2f ms  (%zu ranges, %lld "
        "bytes, %.2f s)\n",
        name, double(pass.bytes) / 1e6 / pass.seconds, percentile(pass.firstByteMs, 0.5),
        percentile(pass.firstByteMs, 0.95), pass.firstByteMs.size(),
        static_cast<long long>(pass.bytes), pass.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.cast.debug=false"));
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    const int slowSeconds = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    const int rounds = std::max(1, argc > 3 ? QByteArray(argv[3]).toInt() : 5);
    const qint64 size = mib * 1024 * 1024;

    QTemporaryDir media;
    {
        QFile file(media.filePath(QStringLiteral("bench.mp4")));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the media file\n");
            return 1;
        }
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < block.size(); ++i) {
            block[i] = char((i * 131 + (i >> 9)) & 0xff);
        }
        for (qint64 written = 0; written < size; written += block.size()) {
            file.write(block);
        }
    }

    QProcess gateway;
    gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--media"),
                   media.path(), QStringLiteral("--import-step-ms"), QStringLiteral("0")});
    const quint16 gatewayPort = corvane::bench::gatewayPort(gateway, std::chrono::seconds(15));
    if (gatewayPort == 0) {
        std::fprintf(stderr, "the development gateway did not start\n");
        return 1;
    }
    const QString host = QStringLiteral("127.0.0.1");
    const QString path = QStringLiteral("/media/bench.mp4");
    const QString source = QStringLiteral("http://%1:%2%3").arg(host).arg(gatewayPort).arg(path);

    WindowsChromecastMp4RangeProxy proxy;
    const QUrl local(runTask(proxy.registerRoute(source, QStringLiteral("127.0.0.2"))));
    std::printf("file %lld MiB, proxy %s, receiver 127.0.0.2, %d rounds\n",
                static_cast<long long>(mib), qPrintable(proxy.baseUrl()), rounds);

    // Proxy and direct take turns, so a change of the machine's load falls on both.
    std::vector<double> proxyRates;
    std::vector<double> directRates;
    std::vector<double> ratios;
    std::vector<Range> ranges;
    for (int round = 1; round <= rounds; ++round) {
        const Pass proxied = onReaderThread([&] { return readThroughProxy(local, size); });
        if (!proxied.ok) {
            std::fprintf(stderr, "reading through the proxy failed\n");
            return 1;
        }
        if (ranges.empty()) {
            ranges = proxied.ranges;
        }
        const Pass direct =
            onReaderThread([&] { return readDirect(host, gatewayPort, path, ranges); });
        if (!direct.ok) {
            std::fprintf(stderr, "reading directly failed\n");
            return 1;
        }
        std::printf("round %d\n", round);
        report("  proxy", proxied);
        report("  direct", direct);
        proxyRates.push_back(double(proxied.bytes) / 1e6 / proxied.seconds);
        directRates.push_back(double(direct.bytes) / 1e6 / direct.seconds);
        ratios.push_back(proxyRates.back() / directRates.back());
        std::printf("  ratio %.2fx\n", ratios.back());
    }
    const double proxyMedian = percentile(proxyRates, 0.5);
    const double directMedian = percentile(directRates, 0.5);
    std::printf(
        "median of %d rounds: proxy %.1f MB/s, direct %.1f MB/s, ratio %.2fx (median of the "
        "rounds' ratios %.2fx)\n",
        rounds, proxyMedian, directMedian, proxyMedian / directMedian, percentile(ratios, 0.5));

    // One long explicit range taken at 1 MB/s: 100 kB every 100 ms. The reader's own buffer
    // is capped, so what this process holds beyond it is the proxy's.
    std::unique_ptr<QTcpSocket> slow(openFrom127002(local.host(), quint16(local.port())));
    slow->setReadBufferSize(256 * 1024);
    slow->write("GET " + local.path().toLatin1() + " HTTP/1.1\r\nHost: proxy\r\nRange: bytes=0-" +
                QByteArray::number(size - 1) + "\r\n\r\n");
    qint64 taken = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        qint64 budget = 100'000;
        while (budget > 0 && slow->bytesAvailable() > 0) {
            const QByteArray bytes = slow->read(budget);
            budget -= bytes.size();
            taken += bytes.size();
        }
    });
    pace.start(100);
    std::vector<long> samples;
    QTimer sampler;
    qint64 heldPeak = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        samples.push_back(rssKiB());
        const auto held = proxy.bufferedBytes();
        heldPeak = std::max(heldPeak, held.toReceivers + held.fromSources);
    });
    sampler.start(1000);
    QElapsedTimer slowClock;
    slowClock.start();
    spin([&] { return slowClock.elapsed() >= slowSeconds * 1000; },
         std::chrono::seconds(slowSeconds + 5));
    pace.stop();
    sampler.stop();
    std::printf("slow reader: %.2f MB in %.1f s; proxy RSS (KiB) each second:", double(taken) / 1e6,
                double(slowClock.elapsed()) / 1000.0);
    for (long sample : samples) {
        std::printf(" %ld", sample);
    }
    // The first two seconds fill the socket buffers; after that a flat or falling line
    // shows that the long range is not piling up in memory.
    if (samples.size() > 2) {
        const long settled = samples[2];
        const long peak = *std::max_element(samples.begin() + 2, samples.end());
        std::printf(
            "\nRSS from the third second: first %ld KiB, last %ld KiB, peak %ld KiB "
            "(peak over first %+ld KiB)\n",
            settled, samples.back(), peak, peak - settled);
    }
    std::printf(
        "slow reader: the proxy held at most %lld KiB (queued for the receiver and "
        "read from the source)\n",
        static_cast<long long>(heldPeak / 1024));
    slow.reset();
    proxy.stop();
    gateway.terminate();
    gateway.waitForFinished(5000);
    return 0;
}
