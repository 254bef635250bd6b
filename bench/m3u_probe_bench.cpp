// Probes a 50 MiB M3U list served on loopback and reports what the plain check costs:
// the bytes the server got out before the probe dropped the connection, the time to the
// verdict and the growth of the process's peak memory.
//   build/bench/bench_m3u_probe_bench [MiB]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>

#include "onboarding/onboarding_m3u_probe_service.h"
#include "run_task.h"

namespace {

// Peak resident memory of this process in KiB (Linux).
long peakRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const qint64 total = mib * 1024 * 1024;

    QByteArray piece;
    const QByteArray entry =
        "#EXTINF:-1 tvg-name=\"Canal\" group-title=\"TV\",Canal\n"
        "http://127.0.0.1/live/u/p/1.ts\n";
    while (piece.size() < 64 * 1024) {
        piece += entry;
    }
    piece.truncate(64 * 1024);

    // The list goes out as fast as the client reads it: a piece is queued only while less
    // than 256 KiB wait in the socket, so what counts as sent has left for the client.
    QTcpServer server;
    QPointer<QTcpSocket> client;
    qint64 queued = 0;
    bool closed = false;
    auto pump = [&] {
        while (client && client->state() == QAbstractSocket::ConnectedState && queued < total &&
               client->bytesToWrite() < 256 * 1024) {
            const QByteArray bytes = piece.left(total - queued);
            client->write(bytes);
            queued += bytes.size();
        }
    };
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [&] {
            if (!client->readAll().contains("\r\n\r\n") || queued > 0) {
                return;
            }
            client->write("HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: " +
                          QByteArray::number(total + 8) + "\r\n\r\n#EXTM3U\n");
            pump();
        });
        QObject::connect(client, &QTcpSocket::bytesWritten, client, pump);
        QObject::connect(client, &QTcpSocket::disconnected, client, [&] { closed = true; });
    });
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const quint16 port = server.serverPort();

    const long rssBefore = peakRssKiB();
    QElapsedTimer clock;
    clock.start();
    const corvane::OnboardingM3uProbeResult result =
        corvane::test::runTask(corvane::OnboardingM3uProbeService().probe(
            QStringLiteral("http://127.0.0.1:%1/lista.m3u").arg(port)));
    const qint64 elapsed = clock.elapsed();
    const long rssAfter = peakRssKiB();
    // Let the server notice the close.
    corvane::test::waitUntil([&] { return closed; }, std::chrono::seconds(5));
    const qint64 sent = queued - (client ? client->bytesToWrite() : 0);

    std::printf(
        "list: %lld MiB\nverdict: %s (%lld ms)\nbytes written by the server before the "
        "close: %lld (%.2f%% of the list)\npeak memory growth: %ld KiB\n",
        static_cast<long long>(mib), qPrintable(result.title), static_cast<long long>(elapsed),
        static_cast<long long>(sent), 100.0 * sent / total, rssAfter - rssBefore);
    return result.ok ? 0 : 2;
}
