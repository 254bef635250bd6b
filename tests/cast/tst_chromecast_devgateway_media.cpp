// The development gateway as `scripts/run` starts it: a session connects to its
// "Sala Chromecast" and plays the demo MP4 by its gateway URL, and the fake receiver
// fetches that URL from the gateway itself.

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "cast/chromecast/chromecast_session.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

// The session is given its receiver directly from the gateway's output, so a failure here points
// at connecting, loading or playing and not at discovery.
class TestChromecastDevGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionPlaysTheDemoMp4() {
        const QString media = qEnvironmentVariable("CORVANE_TEST_MEDIA");
        // Checked first so that a missing movie.mp4 is named as such and does not show up later as
        // a playback failure.
        QVERIFY2(QFileInfo::exists(media + QStringLiteral("/movie.mp4")),
                 "the media fixture has not run");
        QProcess gateway;
        // The two channels are read for different things: standard output for the ports, standard
        // error for the fetch log.
        gateway.setProcessChannelMode(QProcess::SeparateChannels);
        // Free ports: another gateway may hold 8009 on this machine.
        gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                      {"--port", "0", "--media", media, "--cast-fakes", "--cast-ssdp-port", "0",
                       "--cast-chromecast-port", "0"});
        QVERIFY(gateway.waitForStarted());
        QByteArray out;
        QByteArray err;
        static const QRegularExpression listening(
            QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        static const QRegularExpression chromecast(
            QStringLiteral("\"Sala Chromecast\" at (127\\.0\\.0\\.2):(\\d+)"));
        // The comma expression appends new output and then tests all of it on each poll, so a line
        // split over two reads still matches.
        QTRY_VERIFY_WITH_TIMEOUT((out += gateway.readAllStandardOutput(),
                                  listening.match(QString::fromUtf8(out)).hasMatch()),
                                 30000);
        // Matched once, without waiting, so the receiver's line must already be in the output when
        // the listening line appears.
        const auto cast = chromecast.match(QString::fromUtf8(out));
        QVERIFY2(cast.hasMatch(), out.constData());
        const QString gatewayPort = listening.match(QString::fromUtf8(out)).captured(1);

        // Built by hand in place of a search result; address and port come from the gateway's
        // report.
        CastReceiverDevice device;
        device.id = QStringLiteral("chromecast-127.0.0.2");
        device.name = QStringLiteral("Sala Chromecast");
        device.protocol = CastProtocol::Chromecast;
        device.address = cast.captured(1);
        device.port = cast.captured(2).toUShort();
        ChromecastTimings timings;
        // Short polling lets the playing state show up well within the time QTRY_COMPARE waits.
        timings.statusPoll = 100ms;
        ChromecastSession session(device, nullptr, timings);
        runTask(session.connect());
        QCOMPARE(session.state(), CastSessionState::connected);

        CastMedia movie;
        movie.url = QStringLiteral("http://127.0.0.1:%1/media/movie.mp4").arg(gatewayPort);
        movie.type = CastMediaType::mp4;
        movie.title = QStringLiteral("Demo");
        runTask(session.load(movie));
        // Polled because the state may change to playing only some time after load() has finished.
        QTRY_COMPARE(session.state(), CastSessionState::playing);

        // Status 206 is a partial answer, so the receiver must have asked for a byte range and the
        // gateway must have served it.
        const QByteArray fetched = "[fake-chromecast] fetched " + movie.url.toUtf8() + ": HTTP 206";
        QTRY_VERIFY((err += gateway.readAllStandardError(), err.contains(fetched)));
        runTask(session.disconnect());
        QCOMPARE(session.state(), CastSessionState::disconnected);
        // Reached when all checks pass; after an earlier failure QProcess's destructor ends the
        // gateway.
        gateway.kill();
        gateway.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestChromecastDevGateway)
#include "tst_chromecast_devgateway_media.moc"
