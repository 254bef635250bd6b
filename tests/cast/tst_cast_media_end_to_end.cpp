// The whole cast road on loopback, with the development gateway's fake receivers in this
// process: a real PlayerCastService finds both fake Chromecasts and "Sala LG" in name
// order, casts the demo MP4 to "Sala Chromecast" through the local range proxy (the
// receiver's fetch checked byte for byte), reads its playback, and disconnects (STOP at
// the receiver, the proxy URL gone); then casts to the DLNA renderer, alive until the
// renderer stops.

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include "cast/cast_fakes.h"
#include "run_task.h"
#include "server/http_server.h"
#include "service/cast/player_cast_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

struct RawAnswer {
    bool answered = false;
    int status = 0;
    QByteArray body;
};

// A GET from a socket bound to `from`, as a receiver on its own address sends it; the
// event loop runs meanwhile, since the proxy lives in this process.
RawAnswer rawGet(const QUrl& url, const QByteArray& range, const QHostAddress& from) {
    QTcpSocket socket;
    socket.bind(from, 0);
    socket.connectToHost(QHostAddress(url.host()), quint16(url.port(80)));
    bool failed = false;
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&] { failed = true; });
    if (!waitUntil([&] { return failed || socket.state() == QAbstractSocket::ConnectedState; }) ||
        failed) {
        return {};
    }
    socket.write("GET " + url.path(QUrl::FullyEncoded).toUtf8() +
                 " HTTP/1.1\r\nHost: " + url.authority().toUtf8() + "\r\nRange: " + range +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray bytes;
    const auto complete = [&] {
        bytes += socket.readAll();
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return failed || socket.state() == QAbstractSocket::UnconnectedState;
        }
        static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
        const auto match = length.match(QString::fromLatin1(bytes.left(headEnd)));
        return !match.hasMatch() || bytes.size() - headEnd - 4 >= match.captured(1).toLongLong() ||
               socket.state() == QAbstractSocket::UnconnectedState;
    };
    waitUntil(complete);
    RawAnswer answer;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd > 0) {
        answer.answered = true;
        answer.status = bytes.left(headEnd).split(' ').value(1).toInt();
        answer.body = bytes.mid(headEnd + 4);
    }
    return answer;
}

CastDeviceModel named(const QList<CastDeviceModel>& devices, const QString& name) {
    for (const auto& device : devices) {
        if (device.name == name) {
            return device;
        }
    }
    return {};
}

}  // namespace

class TestCastMediaEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void castRoadOnLoopback() {
        const QString moviePath =
            qEnvironmentVariable("CORVANE_TEST_MEDIA") + QStringLiteral("/movie.mp4");
        QFile movieFile(moviePath);
        QVERIFY2(movieFile.open(QIODevice::ReadOnly), "the media fixture has not run");
        const QByteArray movie = movieFile.readAll();
        QVERIFY(movie.size() > 4096);

        QString error;
        auto fakes = devgw::startCastFakes(0, &error, 0);
        QVERIFY2(fakes, qPrintable(error));
        QVERIFY2(fakes->chromecastProblem.isEmpty(), qPrintable(fakes->chromecastProblem));
        QVERIFY2(fakes->quartoProblem.isEmpty(), qPrintable(fakes->quartoProblem));
        QCOMPARE(fakes->quarto.port(), fakes->chromecast.port());

        devgw::HttpServer media([&moviePath](const devgw::HttpRequest& request,
                                             std::shared_ptr<devgw::HttpExchange> exchange) {
            if (request.path.startsWith(QStringLiteral("/live/"))) {
                // A live channel: no length by HEAD nor by a range, as such servers answer.
                devgw::HttpResponse live;
                live.raw =
                    "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n"
                    "Connection: close\r\n\r\n";
                if (request.method != "HEAD") {
                    live.raw += QByteArray(188 * 8, 'G');
                }
                live.rawSet = true;
                exchange->respond(live);
                return;
            }
            exchange->respond(devgw::serveFile(request, moviePath, "video/mp4"));
        });
        const quint16 mediaPort = media.listen(QHostAddress::LocalHost, 0);
        QVERIFY(mediaPort != 0);
        const QString movieUrl =
            QStringLiteral("http://127.0.0.1:%1/media/movie.mp4").arg(mediaPort);

        PlayerCastConfig config;
        config.ssdp.target = QHostAddress(QHostAddress::LocalHost);
        config.ssdp.port = fakes->responder.port();
        config.ssdp.bindAddress = QHostAddress(QHostAddress::LocalHost);
        config.ssdp.burstInterval = 500ms;
        config.chromecastPort = fakes->chromecast.port();
        config.discovery.duration = 2500ms;
        config.chromecastDiscovery.duration = 2500ms;
        config.chromecastSession.statusPoll = 200ms;
        config.dlnaSession.statePoll = 300ms;
        config.timings.chromecastLoadCheck = 500ms;
        PlayerCastService service(config);

        const QList<CastDeviceModel> devices = runTask(service.discoverDevices());
        QStringList names;
        for (const auto& device : devices) {
            names << device.name;
        }
        QCOMPARE(names, (QStringList{"Chromecast Quarto", "Sala Chromecast", "Sala LG"}));
        const CastDeviceModel quarto = named(devices, QStringLiteral("Chromecast Quarto"));
        QCOMPARE(quarto.chromecastVersion(), std::optional(QStringLiteral("1.56.500000")));
        QVERIFY(quarto.hasLimitedChromecastCompatibility());
        const CastDeviceModel sala = named(devices, QStringLiteral("Sala Chromecast"));
        QCOMPARE(castCapabilityText(sala.capability), QStringLiteral("CastCapability.chromecast"));
        QCOMPARE(sala.address, QStringLiteral("127.0.0.2"));
        QVERIFY(!sala.hasLimitedChromecastCompatibility());

        // A live URL without extension is taken for MP4; the proxy finds no size and
        // answers 502, so the receiver goes idle and the cast reports the refused media.
        const QString liveUrl =
            QStringLiteral("http://127.0.0.1:%1/live/demo/segredo123/77").arg(mediaPort);
        QString refused;
        try {
            runTask(service.startCast(sala, liveUrl, QStringLiteral("Canal"), std::nullopt, 0s));
        } catch (const CastError& failure) {
            refused = failure.message();
        }
        QCOMPARE(refused, QStringLiteral("Chromecast abriu o receiver, mas recusou a midia "
                                         "(tipo inferido: mp4, url: http://127.0.0.1:%1/...).")
                              .arg(mediaPort));
        QCOMPARE(fakes->chromecast.fetches().size(), 1);
        QCOMPARE(fakes->chromecast.fetches().first().status, 502);

        // MP4 to the Chromecast: the receiver is sent a local proxy URL and fetches the
        // movie's first bytes through it.
        runTask(service.startCast(sala, movieUrl, QStringLiteral("Demo"), std::nullopt, 30s));
        QCOMPARE(fakes->chromecast.fetches().size(), 2);
        const auto fetch = fakes->chromecast.fetches().last();
        static const QRegularExpression proxyUrl(
            QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/mp4/[a-z0-9]{16}\\.mp4$"));
        QVERIFY2(proxyUrl.match(fetch.url).hasMatch(), qPrintable(fetch.url));
        QCOMPARE(fetch.status, 206);
        QCOMPARE(fetch.body, movie.left(1024));
        const auto mediaFrames = fakes->chromecast.inbound(QStringLiteral(".media"));
        std::optional<devgw::FakeCastReceiver::Frame> load;
        for (const auto& frame : mediaFrames) {
            if (frame.type == QStringLiteral("LOAD")) {
                load = frame;  // the last one: the live channel's came first
            }
        }
        QVERIFY(load.has_value());
        QCOMPARE(QString::fromStdString(load->payload["media"]["contentId"].get<std::string>()),
                 fetch.url);
        QCOMPARE(QString::fromStdString(load->payload["media"]["contentType"].get<std::string>()),
                 QStringLiteral("video/mp4"));
        QCOMPARE(load->payload["currentTime"].get<double>(), 30.0);
        // Later ranges, as the receiver goes on to ask them, come byte for byte.
        const RawAnswer later =
            rawGet(QUrl(fetch.url), "bytes=1024-4095", QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(later.status, 206);
        QCOMPARE(later.body, movie.mid(1024, 3072));

        CastPlaybackDiagnostic reading;
        QTRY_VERIFY((reading = runTask(service.activePlaybackDiagnostic(sala)),
                     reading.state == QStringLiteral("playing") && reading.position &&
                         *reading.position > 30s));
        QCOMPARE(reading.protocolLabel, QStringLiteral("Chromecast"));
        QVERIFY(reading.hasTimeline);
        QVERIFY(runTask(service.isActiveSessionAlive(sala)));

        const auto stops = [&] {
            return fakes->chromecast.inboundTypes().count(QStringLiteral("receiver STOP"));
        };
        const qsizetype stopsBefore = stops();
        runTask(service.disconnect());
        QTRY_COMPARE(stops(), stopsBefore + 1);
        QVERIFY(!runTask(service.isActiveSessionAlive(sala)));
        const RawAnswer gone =
            rawGet(QUrl(fetch.url), "bytes=0-1023", QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY2(!gone.answered || gone.status == 404, qPrintable(QString::number(gone.status)));

        // DLNA: the renderer plays the movie itself, and is alive until it stops.
        const CastDeviceModel lg = named(devices, QStringLiteral("Sala LG"));
        QCOMPARE(castCapabilityText(lg.capability), QStringLiteral("CastCapability.dlna"));
        runTask(service.startCast(lg, movieUrl, QStringLiteral("Demo"), std::nullopt, 0s));
        QCOMPARE(fakes->renderer.currentUri(), movieUrl);
        QTRY_COMPARE(fakes->renderer.transportState(), QStringLiteral("PLAYING"));
        QVERIFY(runTask(service.isActiveSessionAlive(lg)));
        const auto lgReading = runTask(service.activePlaybackDiagnostic(lg));
        QCOMPARE(lgReading.state, QStringLiteral("PLAYING"));
        QVERIFY(lgReading.hasTimeline);
        // The TV's own remote stops it: every later check finds it gone.
        fakes->renderer.setTransportState(QStringLiteral("STOPPED"));
        QVERIFY(!runTask(service.isActiveSessionAlive(lg)));
        QVERIFY(!runTask(service.isActiveSessionAlive(lg)));
        service.dispose();
    }
};

QTEST_GUILESS_MAIN(TestCastMediaEndToEnd)
#include "tst_cast_media_end_to_end.moc"
