// PlayerCastService's own AVTransport reads against the fake DLNA renderer on 127.0.0.2:
// the exact SOAP exchange, the liveness of each transport state and failure, and the
// diagnostic reading (RelTime before AbsTime, the track's length, HTTP errors, a stall).

#include <QElapsedTimer>
#include <QTest>

#include "cast/dlna/dlna_soap.h"
#include "fake_cast.h"
#include "fake_cast_network.h"
#include "run_task.h"
#include "service/cast/player_cast_service.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// A service whose sessions are scripted: every AVTransport request the renderer sees is
// the service's own.
struct Fixture {
    // Declared before the service, so it is destroyed after it: the service never outlives the
    // renderer its requests go to.
    FakeDlnaRenderer renderer{QStringLiteral("127.0.0.2")};
    std::unique_ptr<PlayerCastService> service;
    CastDeviceModel device;

    // The one limit is given to three stages of a SOAP exchange alike, so with 300 ms a silent
    // renderer costs at most 900 ms. By the time the constructor returns, the cast has been
    // started for `device`, the state the service's reads ask about.
    explicit Fixture(std::chrono::milliseconds soapStage = 3s) {
        PlayerCastConfig config;
        config.timings.soap = {soapStage, soapStage, soapStage, 64 * 1024};
        // An empty provider list: the receiver comes from the record built below, not from
        // discovery.
        config.providers = [] { return std::vector<std::unique_ptr<CastDiscoveryProvider>>{}; };
        config.sessions = [](const CastReceiverDevice& d) -> CastSessionPtr {
            return CastSessionPtr(new FakeCastSession(d, {}));
        };
        service = std::make_unique<PlayerCastService>(config);
        CastReceiverDevice record = castDevice(QStringLiteral("uuid:lg"), QStringLiteral("Sala LG"),
                                               CastProtocol::Dlna, QStringLiteral("127.0.0.2"));
        // The control URL is what leads the service's reads to the fake renderer. It has to be in
        // the record before fromDevice runs, since the tests keep the model and the record ends
        // with the constructor.
        record.metadata.set(QStringLiteral("avTransportControlUrl"), renderer.controlUrl());
        device = CastDeviceModel::fromDevice(record);
        // Run to its end here, through the scripted session. It leaves no entry in the renderer's
        // list of actions, which exchangeIsExact relies on when it expects exactly two.
        runTask(service->startCast(device, QStringLiteral("http://127.0.0.1/a.mp4"),
                                   QStringLiteral("T"), std::nullopt, 0ms));
    }

    // Gives the renderer a track, as a cast would, so it reports a length.
    void setTrack() {
        // Limits of the helper's own, so a fixture made with a short soapStage does not make the
        // preparation time out.
        const HttpStageLimits limits{3s, 3s, 3s, 64 * 1024};
        const SoapArguments arguments{
            {QStringLiteral("InstanceID"), QStringLiteral("0")},
            {QStringLiteral("CurrentURI"), QStringLiteral("http://127.0.0.1/a.mp4")},
            {QStringLiteral("CurrentURIMetaData"), QString()}};
        // Sent straight to the renderer, past the service, yet recorded like other requests: a
        // test that counts actions after setTrack has to allow for one extra entry at the front.
        runTask(sendAvTransportAction(QUrl(renderer.controlUrl()),
                                      QStringLiteral("SetAVTransportURI"), arguments, limits));
    }
};

}  // namespace

// Qt Test runs a slot once for each row of the _data slot with its name. A slot builds a new
// Fixture in each run, so recorded calls, faults and tracks do not pass from one row to the next.
class TestPlayerCastDlna : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exchangeIsExact() {
        Fixture f;
        f.renderer.setTransportState(QStringLiteral("PLAYING"));
        runTask(f.service->activePlaybackDiagnostic(f.device));
        const auto calls = f.renderer.calls();
        QCOMPARE(f.renderer.actions(), (QList<QByteArray>{"GetTransportInfo", "GetPositionInfo"}));
        for (const auto& call : calls) {
            const QString action = QString::fromLatin1(call.action);
            // The expected body comes from the rules helper, so this shows that the service sends
            // it unaltered. The bytes themselves are pinned by soapBodyIsExact in the rules test.
            QCOMPARE(call.body, castrules::avTransportInstanceBody(action));
            QCOMPARE(call.contentType, QByteArray("text/xml; charset=\"utf-8\""));
            // The double quotes belong to the header's value, as SOAP 1.1 over HTTP writes it, and
            // are compared too.
            QCOMPARE(call.soapAction,
                     "\"urn:schemas-upnp-org:service:AVTransport:1#" + call.action + "\"");
        }
        QCOMPARE(f.renderer.checkFailures(), QStringList());
    }

    // The states that count as dead are the listed ones: stopped in either letter case, no media,
    // unknown and empty. A name outside them, such as RECORDING, counts as alive.
    void liveness_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("alive");
        QTest::newRow("PLAYING") << "PLAYING" << true;
        QTest::newRow("PAUSED_PLAYBACK") << "PAUSED_PLAYBACK" << true;
        QTest::newRow("TRANSITIONING") << "TRANSITIONING" << true;
        QTest::newRow("a vendor state") << "RECORDING" << true;
        QTest::newRow("STOPPED") << "STOPPED" << false;
        QTest::newRow("stopped in small letters") << "stopped" << false;
        QTest::newRow("NO_MEDIA_PRESENT") << "NO_MEDIA_PRESENT" << false;
        QTest::newRow("UNKNOWN") << "UNKNOWN" << false;
        QTest::newRow("empty") << "" << false;
    }
    void liveness() {
        QFETCH(QString, state);
        QFETCH(bool, alive);
        Fixture f;
        f.renderer.setTransportState(state);
        QCOMPARE(runTask(f.service->isActiveSessionAlive(f.device)), alive);
        // The state alone decides, so one request is enough; asking for the position as well would
        // fail here.
        QCOMPARE(f.renderer.actions(), QList<QByteArray>{"GetTransportInfo"});
    }

    void failedReadsAreNotAlive_data() {
        QTest::addColumn<bool>("stall");
        QTest::newRow("HTTP 500") << false;
        QTest::newRow("no answer in time") << true;
    }
    void failedReadsAreNotAlive() {
        QFETCH(bool, stall);
        // The short limit suits both rows: a fault that a slow machine turned into a time-out
        // would still have to read as not alive.
        Fixture f(300ms);
        // PLAYING would read as alive, so a false result can come from the failed request alone.
        f.renderer.setTransportState(QStringLiteral("PLAYING"));
        if (stall) {
            f.renderer.setStalled("GetTransportInfo");
        } else {
            f.renderer.setFault("GetTransportInfo", 500, 501);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runTask(f.service->isActiveSessionAlive(f.device)));
        // Ten times the stage limit: room for a slow machine, while a read that ignored the limit
        // and hung would still be caught.
        QVERIFY(clock.elapsed() < 3000);
    }

    void positionReading_data() {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("relTime");
        QTest::addColumn<QString>("absTime");
        QTest::addColumn<bool>("withoutRelTime");
        QTest::addColumn<qint64>("position");  // seconds, -1: none
        // 0:01:05 is 60 + 5 = 65 seconds. AbsTime would give 120, so the number tells which
        // element was read.
        QTest::newRow("RelTime") << true << "0:01:05"
                                 << "0:02:00" << false << qint64(65);
        QTest::newRow("RelTime says nothing; AbsTime not read") << true << "NOT_IMPLEMENTED"
                                                                << "0:02:00" << false << qint64(-1);
        // AbsTime is used when the RelTime element is missing, not when it is merely unreadable as
        // in the row above. The .250 is dropped, which leaves 120 whole seconds.
        QTest::newRow("no RelTime element: AbsTime") << true << ""
                                                     << "0:02:00.250" << true << qint64(120);
        QTest::newRow("zero") << true << "0:00:00"
                              << "0:00:00" << false << qint64(-1);
        // The 0 is not compared: it is not negative and the row is not scripted, so the test skips
        // the position and checks the rest of the reading.
        QTest::newRow("the renderer's clock") << false << ""
                                              << "" << false << qint64(0);
    }
    void positionReading() {
        QFETCH(bool, scripted);
        QFETCH(QString, relTime);
        QFETCH(QString, absTime);
        QFETCH(bool, withoutRelTime);
        QFETCH(qint64, position);
        Fixture f;
        f.setTrack();
        // Set after the track, so that this state holds whatever the track request did to it.
        f.renderer.setTransportState(QStringLiteral("PAUSED_PLAYBACK"));
        if (scripted) {
            f.renderer.setPositionTexts(
                devgw::FakeDlnaRenderer::PositionTexts{relTime, absTime, withoutRelTime});
        }
        const auto reading = runTask(f.service->activePlaybackDiagnostic(f.device));
        QCOMPARE(reading.protocolLabel, QStringLiteral("DLNA/UPnP"));
        QCOMPARE(reading.state, QStringLiteral("PAUSED_PLAYBACK"));
        QCOMPARE(reading.source, QStringLiteral("DLNA GetPositionInfo"));
        QVERIFY(!reading.error);
        if (position < 0) {
            QVERIFY(!reading.position);
        } else if (scripted) {
            // The table counts seconds and the reading milliseconds: 65 becomes 65000.
            QCOMPARE(reading.position, std::optional(std::chrono::milliseconds(position * 1000)));
        }
        // "0:45:00" from the renderer's track.
        QCOMPARE(reading.duration, std::optional(std::chrono::milliseconds(2700000)));
        // Holds in the rows without a position too: a known length is enough for a timeline.
        QVERIFY(reading.hasTimeline);
        QVERIFY(qAbs(reading.checkedAt.secsTo(QDateTime::currentDateTime())) < 5);
    }

    void withoutATrackThereIsNoTimeline() {
        Fixture f;
        // No track and no state were set, so this reads the renderer as it starts. Having nothing
        // loaded is an answer, not a failure, hence the empty error.
        const auto reading = runTask(f.service->activePlaybackDiagnostic(f.device));
        QCOMPARE(reading.state, QStringLiteral("NO_MEDIA_PRESENT"));
        QVERIFY(!reading.position && !reading.duration && !reading.hasTimeline);
        QVERIFY(!reading.error);
    }

    void failedReadings_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("error");  // empty: any text
        QTest::newRow("transport info HTTP 500")
            << QByteArray("GetTransportInfo") << false << "HTTP 500";
        QTest::newRow("position info HTTP 500")
            << QByteArray("GetPositionInfo") << false << "HTTP 500";
        QTest::newRow("position info stalls") << QByteArray("GetPositionInfo") << true << "";
    }
    void failedReadings() {
        QFETCH(QByteArray, action);
        QFETCH(bool, stall);
        QFETCH(QString, error);
        // Only a stall waits for the stage limit: the others keep the suite's wait, so a
        // loaded machine does not turn a fault into a time-out.
        Fixture f(stall ? 1s : std::chrono::milliseconds(kWaitMs));
        // Sent before the fault or stall is set. With a track loaded there is a length to report,
        // so the empty duration below is due to the failure.
        f.setTrack();
        f.renderer.setTransportState(QStringLiteral("PLAYING"));
        if (stall) {
            f.renderer.setStalled(action);
        } else {
            f.renderer.setFault(action, 500, 501);
        }
        const auto reading = runTask(f.service->activePlaybackDiagnostic(f.device));
        QCOMPARE(reading.protocolLabel, QStringLiteral("DLNA/UPnP"));
        // Also expected when GetTransportInfo succeeded and only the position failed: the PLAYING
        // already read is not kept in a half-filled reading.
        QCOMPARE(reading.state, QStringLiteral("falha na leitura"));
        QCOMPARE(reading.source, QStringLiteral("DLNA GetPositionInfo"));
        QVERIFY(!reading.position && !reading.duration && !reading.hasTimeline);
        QVERIFY(reading.error && !reading.error->isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(*reading.error, error);
        }
        // Transport info first, position info second, never past a failure.
        QCOMPARE(f.renderer.actions().mid(1).first(), QByteArray("GetTransportInfo"));
        // One entry is setTrack's own request. A failed GetTransportInfo makes 2 and ends the
        // reading there; a failed GetPositionInfo comes after a good transport read and makes 3.
        QCOMPARE(f.renderer.actions().size(), action == "GetTransportInfo" ? 2 : 3);
    }
};

QTEST_GUILESS_MAIN(TestPlayerCastDlna)
#include "tst_player_cast_dlna.moc"
