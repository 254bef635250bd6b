// The libmpv binding, headless (vo=null, ao=null), against media served on loopback.

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <memory>

#include <QCoroTask>

#include "fake_gateway.h"
#include "log_capture.h"
#include "platform/mpv/mpv_engine.h"
#include "platform/mpv/mpv_video_item.h"
#include "run_task.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const MpvOptions kHeadless{{QStringLiteral("vo"), QStringLiteral("null")},
                           {QStringLiteral("ao"), QStringLiteral("null")}};

std::unique_ptr<MpvEngine> makeEngine() {
    auto engine = std::make_unique<MpvEngine>(kHeadless);
    engine->configureCache();  // as the player does; cacheSettings checks that it succeeds
    return engine;
}

// A port on which nothing listens.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace

class TestMpvEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariable("CORVANE_TEST_MEDIA").isEmpty(),
                 "CORVANE_TEST_MEDIA not set");
        QVERIFY(QFile::exists(qEnvironmentVariable("CORVANE_TEST_MEDIA") + "/movie.mp4"));
        m_gateway.gateway().setMediaRoot(qEnvironmentVariable("CORVANE_TEST_MEDIA"));
    }

    void allowedUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://127.0.0.1/a.mp4" << true;
        QTest::newRow("https upper case") << "HTTPS://example.test/a.m3u8" << true;
        QTest::newRow("rtmp") << "rtmp://127.0.0.1/live/key" << true;
        QTest::newRow("rtsp") << "rtsp://127.0.0.1/cam" << true;
        QTest::newRow("udp") << "udp://127.0.0.1:1234" << true;
        QTest::newRow("srt") << "srt://127.0.0.1:9000" << true;
        QTest::newRow("mms") << "mms://127.0.0.1/x" << true;
        QTest::newRow("file url") << "file:///etc/passwd" << false;
        QTest::newRow("bare path") << "/etc/passwd" << false;
        QTest::newRow("relative path") << "movie.mp4" << false;
        QTest::newRow("lavf prefix") << "lavf://http://127.0.0.1/a.mp4" << false;
        QTest::newRow("av prefix") << "av://lavfi:testsrc" << false;
        QTest::newRow("memory") << "memory://abc" << false;
        QTest::newRow("edl") << "edl://%10%/etc/passwd" << false;
        QTest::newRow("blank before scheme") << " http://127.0.0.1/a.mp4" << false;
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allowedUrls() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(MpvEngine::isAllowedStreamUrl(url), allowed);
    }

    void describeUrlHidesCredentials() {
        const QString described = MpvEngine::describeUrl(
            "http://joao:segredo@iptv.test:8080/live/joao/segredo/12.ts?token=abc");
        QVERIFY(!described.contains("segredo"));
        QVERIFY(!described.contains("abc"));
        QVERIFY(described.contains("iptv.test:8080"));
    }

    void cacheSettings() {
        MpvEngine engine(kHeadless);
        QVERIFY(engine.isValid());
        QVERIFY(runTask(engine.configureCache()));
    }

    // The subtitle style is the engine's from its start, as libmpv reports it back.
    void subtitleStyle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("visible") << "sub-visibility"
                                 << "yes";
        QTest::newRow("white text") << "sub-color"
                                    << "#FFFFFFFF";
        QTest::newRow("translucent black box") << "sub-back-color"
                                               << "#AA000000";
        QTest::newRow("32 px") << "sub-font-size"
                               << "32.000000";
        QTest::newRow("normal weight") << "sub-bold"
                                       << "no";
        QTest::newRow("no extra spacing") << "sub-spacing"
                                          << "0.000000";
        QTest::newRow("centred") << "sub-align-x"
                                 << "center";
        QTest::newRow("at the bottom") << "sub-align-y"
                                       << "bottom";
        QTest::newRow("lines centred") << "sub-justify"
                                       << "center";
        QTest::newRow("16 px sides") << "sub-margin-x"
                                     << "16";
        QTest::newRow("24 px above the bottom") << "sub-margin-y"
                                                << "24";
    }
    void subtitleStyle() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        MpvEngine engine(kHeadless);
        QVERIFY(engine.isValid());
        QCOMPARE(engine.propertyString(name), value);
    }

    void reachesPlaying_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << "movie.mp4";
        QTest::newRow("hls") << "hls/index.m3u8";
        QTest::newRow("mpeg-ts") << "live.ts";
    }
    void reachesPlaying() {
        QFETCH(QString, file);
        auto engine = makeEngine();
        QCOMPARE(engine->rendererName(), QStringLiteral("libmpv/null"));
        QThread* ui = QThread::currentThread();
        bool offThread = false;
        double lastPosition = -1;
        double duration = 0;
        connect(engine.get(), &MpvEngine::positionChanged, this, [&](double p) {
            offThread |= QThread::currentThread() != ui;
            lastPosition = p;
        });
        connect(engine.get(), &MpvEngine::durationChanged, this, [&](double d) {
            offThread |= QThread::currentThread() != ui;
            duration = d;
        });
        QSignalSpy errors(engine.get(), &MpvEngine::errorOccurred);
        QVERIFY(engine->open(m_gateway.baseUrl() + "/media/" + file));
        QVERIFY(engine->buffering());
        QVERIFY(waitUntil([&] { return engine->playing() && !engine->buffering(); }));
        QVERIFY(waitUntil([&] { return lastPosition > 0.5; }));
        QVERIFY(!offThread);
        QCOMPARE(errors.count(), 0);
        if (file != "live.ts") {
            QVERIFY2(duration > 19 && duration < 21, qPrintable(QString::number(duration)));
        }
        QCOMPARE(engine->duration(), duration);
    }

    void resumeAtStartPosition_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << "movie.mp4";
        QTest::newRow("hls") << "hls/index.m3u8";
    }
    void resumeAtStartPosition() {
        QFETCH(QString, file);
        auto engine = makeEngine();
        QList<double> positions;
        connect(engine.get(), &MpvEngine::positionChanged, this, [&](double p) { positions << p; });
        QVERIFY(engine->open(m_gateway.baseUrl() + "/media/" + file, 12));
        QVERIFY(waitUntil([&] { return engine->playing() && engine->position() > 12.2; }));
        QVERIFY(!positions.isEmpty());
        // No position before the resume point is ever reported: playback starts there.
        QVERIFY2(positions.first() >= 11.5, qPrintable(QString::number(positions.first())));
    }

    void controls() {
        auto engine = makeEngine();
        QVERIFY(engine->open(m_gateway.baseUrl() + "/media/movie.mp4"));
        QVERIFY(waitUntil([&] { return engine->playing() && engine->duration() > 0; }));

        QVERIFY(runTask(engine->pause()));
        QVERIFY(waitUntil([&] { return engine->paused() && !engine->playing(); }));
        QVERIFY(runTask(engine->seek(15)));
        QVERIFY(waitUntil([&] { return qAbs(engine->position() - 15) < 0.6; }));
        QVERIFY(runTask(engine->setSpeed(1.5)));
        QVERIFY(waitUntil([&] { return engine->speed() == 1.5; }));
        QVERIFY(runTask(engine->setVolume(140)));  // clamped
        QVERIFY(waitUntil([&] { return engine->volume() == 100; }));
        QVERIFY(runTask(engine->setVolume(35)));
        QVERIFY(waitUntil([&] { return engine->volume() == 35; }));
        QVERIFY(runTask(engine->setMuted(true)));
        QVERIFY(waitUntil([&] { return engine->muted(); }));
        QVERIFY(runTask(engine->play()));
        QVERIFY(waitUntil([&] { return engine->playing(); }));
        QVERIFY(!runTask(engine->setPropertyString("no-such-property", "1")));

        // Played to the end, the last frame stays and playing turns false.
        QVERIFY(runTask(engine->seek(19.5)));
        QVERIFY(waitUntil([&] { return engine->eofReached() && !engine->playing(); }));
        QVERIFY(runTask(engine->stop()));
        QVERIFY(waitUntil([&] { return !engine->isFileLoaded(); }));
    }

    void errors_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("refused");  // never reaches libmpv
        QTest::addColumn<QString>("expected");
        const QString base = m_gateway.baseUrl();
        QTest::newRow("unreachable port")
            << QStringLiteral("http://joao:segredo@127.0.0.1:%1/live/joao/segredo/1.ts")
                   .arg(closedPort())
            << false << "Nao foi possivel carregar";
        QTest::newRow("file url") << "file:///etc/passwd" << true << "nao suportado";
        QTest::newRow("bare path") << "/etc/passwd" << true << "nao suportado";
        QTest::newRow("lavf protocol")
            << "lavf://" + base + "/media/movie.mp4" << true << "nao suportado";
        QTest::newRow("edl protocol") << "edl://%10%/etc/passwd" << true << "nao suportado";
        QTest::newRow("memory protocol") << "memory://#EXTM3U" << true << "nao suportado";
        QTest::newRow("text body")
            << base + "/media/not_media.txt?password=segredo" << false << "midia";
        QTest::newRow("missing file")
            << base + "/media/none.mp4" << false << "Nao foi possivel carregar";
    }
    void errors() {
        QFETCH(QString, url);
        QFETCH(bool, refused);
        QFETCH(QString, expected);
        LogCapture log;
        auto engine = makeEngine();
        QSignalSpy errors(engine.get(), &MpvEngine::errorOccurred);
        m_gateway.clearLog();
        QCOMPARE(engine->open(url), !refused);
        QVERIFY(waitUntil([&] { return errors.count() > 0; }));
        const QString text = errors.first().first().toString();
        QVERIFY2(text.contains(expected), qPrintable(text));
        QCOMPARE(engine->errorText(), text);
        QVERIFY(!engine->playing());
        QVERIFY(!engine->buffering());
        if (refused) {
            QVERIFY(m_gateway.requests().isEmpty());
        }
        // libmpv is done with the link once it is idle again; a command's answer then comes
        // after every event and log line of that load.
        QVERIFY(waitUntil([&] { return engine->propertyString("idle-active") == "yes"; }));
        QVERIFY(runTask(engine->setVolume(engine->volume())));
        QVERIFY(!text.contains("segredo"));
        QVERIFY2(!log.joined().contains("segredo"), qPrintable(log.joined()));
        QCOMPARE(errors.count(), 1);
    }

    // A playlist from the network may not lead the engine to a local file.
    void playlistPointingAtLocalFile() {
        QTemporaryDir dir;
        const QString local = qEnvironmentVariable("CORVANE_TEST_MEDIA") + "/hls/segment_000.ts";
        QFile list(dir.filePath("index.m3u8"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(
            "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
            "#EXTINF:2.0,\nfile://" +
            local.toUtf8() + "\n#EXT-X-ENDLIST\n");
        list.close();
        FakeGateway other;
        other.gateway().setMediaRoot(dir.path());
        auto engine = makeEngine();
        QSignalSpy errors(engine.get(), &MpvEngine::errorOccurred);
        QVERIFY(engine->open(other.baseUrl() + "/media/index.m3u8"));
        QVERIFY(waitUntil([&] { return errors.count() > 0; }));
        QVERIFY(!engine->playing());
        QCOMPARE(engine->position(), 0.0);
    }

    void awkwardPathReachesServerWhole() {
        auto engine = makeEngine();
        QSignalSpy errors(engine.get(), &MpvEngine::errorOccurred);
        m_gateway.clearLog();
        const QString path = "/media/a\"b;c d\nloadfile x.mp4";
        QVERIFY(engine->open(m_gateway.baseUrl() + path));
        QVERIFY(waitUntil([&] { return errors.count() > 0; }));
        QStringList paths;
        for (const LoggedRequest& r : m_gateway.requests()) {
            paths << r.path;
        }
        QVERIFY(!paths.isEmpty());
        for (const QString& p : paths) {
            QCOMPARE(p, path);
        }
    }

    void destroyedWhileLoading_data() {
        QTest::addColumn<bool>("waitForConnection");
        QTest::newRow("at once") << false;
        QTest::newRow("while the server holds the answer") << true;
    }
    void destroyedWhileLoading() {
        QFETCH(bool, waitForConnection);
        QTcpServer silent;  // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> sockets;
        connect(&silent, &QTcpServer::newConnection, this,
                [&] { sockets << silent.nextPendingConnection(); });
        auto engine = makeEngine();
        QPointer<MpvEngine> watch(engine.get());
        QVERIFY(
            engine->open(QStringLiteral("http://127.0.0.1:%1/movie.mp4").arg(silent.serverPort())));
        if (waitForConnection) {
            QVERIFY(waitUntil([&] { return !sockets.isEmpty(); }));
        }
        QElapsedTimer timer;
        timer.start();
        engine.reset();
        QVERIFY(watch.isNull());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // libmpv is gone once the engine is (its handle is destroyed, not just released): what
        // it posted before must now land nowhere.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void loadWaitsForVideoItem() {
        auto engine = makeEngine();
        m_gateway.clearLog();
        auto item = std::make_unique<MpvVideoItem>();
        item->setEngine(engine.get());
        QVERIFY(!item->isReady());
        QVERIFY(engine->open(m_gateway.baseUrl() + "/media/movie.mp4"));
        QVERIFY(engine->hasPendingLoad());
        QVERIFY(engine->buffering());
        // A command's answer comes after every command sent before it: had the load gone to
        // libmpv, its playlist would now hold the link.
        QVERIFY(runTask(engine->setVolume(engine->volume())));
        QCOMPARE(engine->propertyString("playlist-count"), QStringLiteral("0"));
        QVERIFY(m_gateway.requests().isEmpty());  // nothing sent before the render context exists
        item.reset();
        QVERIFY(!engine->hasPendingLoad());
        QCOMPARE(engine->rendererName(), QStringLiteral("libmpv/libmpv"));
    }

    void engineGoesBeforeItem() {
        auto engine = makeEngine();
        MpvVideoItem item;
        item.setEngine(engine.get());
        engine.reset();
        QVERIFY(item.engine() == nullptr);
    }

private:
    FakeGateway m_gateway;
};

QTEST_MAIN(TestMpvEngine)
#include "tst_mpv_engine.moc"
