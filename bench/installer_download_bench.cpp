// The installer download over loopback: a file of N MB (500 by default) served from disk by
// the development gateway's HTTP server in this process, downloaded, hashed and checked by
// VersionUpdateService into a temporary Downloads folder. installer_download_bench [MB]
//
// Prints the throughput of the whole download (server and client share this thread), the
// time SHA-256 alone takes over the same number of bytes, and the resident memory before,
// at its highest during the download, and after: the body is streamed to disk, so the
// growth must stay flat whatever the size.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "process_status.h"
#include "run_task.h"
#include "server/http_server.h"
#include "service/gateway/version_update_service.h"

using namespace corvane;

namespace {

qint64 residentKiB() {
    return corvane::test::statusKb("VmRSS:");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500;
    const qint64 size = megabytes * 1000 * 1000;

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("served.bin"));
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(33);
    for (qsizetype i = 0; i < block.size(); i += 4) {
        const quint32 v = rng.generate();
        memcpy(block.data() + i, &v, 4);
    }
    QCryptographicHash expected(QCryptographicHash::Sha256);
    {
        QFile out(source);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        for (qint64 written = 0; written < size;) {
            const qint64 n = std::min<qint64>(block.size(), size - written);
            out.write(block.constData(), n);
            expected.addData(QByteArrayView(block.constData(), n));
            written += n;
        }
    }

    // SHA-256 alone over the same bytes, in the download's block size.
    QElapsedTimer hashClock;
    hashClock.start();
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const qint64 piece = 256 * 1024;
        for (qint64 done = 0; done < size; done += piece) {
            hash.addData(QByteArrayView(block.constData() + (done % block.size()),
                                        std::min<qint64>(piece, size - done)));
        }
        hash.result();
    }
    const qint64 hashMs = hashClock.elapsed();

    devgw::HttpServer server(
        [source](const devgw::HttpRequest& request, std::shared_ptr<devgw::HttpExchange> exchange) {
            exchange->respond(devgw::serveFile(request, source, "application/octet-stream"));
        });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);

    VersionUpdateService::Options options;
    options.downloadsFolder = dir.filePath(QStringLiteral("Downloads"));
    const VersionUpdateService service(options);
    VersionUpdateManifest manifest;
    manifest.downloadUrl = QStringLiteral("http://127.0.0.1:%1/Corvane_Setup.bin").arg(port);
    manifest.sha256 = QString::fromLatin1(expected.result().toHex());
    manifest.fileName = QStringLiteral("Corvane_Setup.bin");

    const qint64 before = residentKiB();
    qint64 highest = before;
    qint64 nextSample = 0;
    QElapsedTimer clock;
    clock.start();
    QString file;
    try {
        file = corvane::test::runTask(
            service.downloadInstaller(manifest, [&](qint64 received, std::optional<qint64>) {
                if (received >= nextSample) {
                    highest = std::max(highest, residentKiB());
                    nextSample = received + 16 * 1024 * 1024;
                }
            }));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "download failed: %s\n", error.what());
        return 1;
    }
    const qint64 ms = std::max<qint64>(1, clock.elapsed());
    const qint64 after = residentKiB();

    std::printf("installer download: %lld MB in %lld ms, %.1f MB/s (hash and write included)\n",
                static_cast<long long>(megabytes), static_cast<long long>(ms),
                double(size) / 1e6 / (double(ms) / 1000.0));
    std::printf("SHA-256 alone over %lld MB: %lld ms (%.1f MB/s)\n",
                static_cast<long long>(megabytes), static_cast<long long>(hashMs),
                double(size) / 1e6 / (double(std::max<qint64>(1, hashMs)) / 1000.0));
    std::printf(
        "resident memory: %lld KiB before, %lld KiB at most during, %lld KiB after "
        "(growth %lld KiB)\n",
        static_cast<long long>(before), static_cast<long long>(highest),
        static_cast<long long>(after), static_cast<long long>(highest - before));
    std::printf("checked file: %s (%lld bytes)\n", qPrintable(file),
                static_cast<long long>(QFileInfo(file).size()));
    return 0;
}
