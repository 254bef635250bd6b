// PlayerCastService over scripted providers and sessions: the scan's order and its three
// ends (the stream's end, every provider failing, the time limit), the media record of a
// cast, the Chromecast check after a load, the rules of the active session, and the
// library service rebuilt by each disconnect but never once disposed.

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include "fake_cast.h"
#include "fake_chromecast.h"
#include "fake_range_upstream.h"
#include "live_objects.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/cast/player_cast_service.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;
using Receiver = devgw::FakeCastReceiver;

// Makes CastProtocol usable as a column of the data tables below, where addColumn and QFETCH carry
// values through QVariant.
Q_DECLARE_METATYPE(corvane::cast::CastProtocol)

namespace {

// Providers and sessions the test scripts; every library service built is counted.
struct Bench {
    // Calls of the provider factory, so one per library service built: 1 once a PlayerCastService
    // exists, then one more for each disconnect made before dispose.
    int builds = 0;
    // Each build appends one provider per protocol, so first() belongs to the first library
    // service and last() to the newest. The service owns them; a QPointer here turns null when its
    // provider is deleted.
    QList<QPointer<FakeDiscoveryProvider>> chromecast;
    QList<QPointer<FakeDiscoveryProvider>> dlna;
    // Keyed by device id and read at the moment a session is created, so a script must be set
    // before startCast. An id without an entry gets a default Script.
    QHash<QString, FakeCastSession::Script> scripts;
    // Sessions in the order they were opened. A null entry means that session has been deleted,
    // which some tests wait for.
    QList<QPointer<FakeCastSession>> sessions;

    // Both factories capture this bench, so it has to outlive the service and stay where it is;
    // the tests declare it before the service, which makes it the last to be destroyed. The load
    // check is cut from the default 2 s to 150 ms to keep Chromecast casts quick.
    PlayerCastConfig config(std::chrono::milliseconds scan = 12s) {
        PlayerCastConfig config;
        config.discovery.duration = scan;
        config.timings.chromecastLoadCheck = 150ms;
        config.providers = [this] {
            ++builds;
            std::vector<std::unique_ptr<CastDiscoveryProvider>> list;
            auto c = std::make_unique<FakeDiscoveryProvider>(CastProtocol::Chromecast);
            auto d = std::make_unique<FakeDiscoveryProvider>(CastProtocol::Dlna);
            // The raw pointers are noted before the moves below, since c and d are null
            // afterwards.
            chromecast << c.get();
            dlna << d.get();
            list.push_back(std::move(c));
            list.push_back(std::move(d));
            return list;
        };
        config.sessions = [this](const CastReceiverDevice& device) -> CastSessionPtr {
            // value() copies the script without adding an entry for an unknown id, and later edits
            // of scripts do not reach a session already made.
            auto* session = new FakeCastSession(device, scripts.value(device.id));
            sessions << session;
            return CastSessionPtr(session);
        };
        return config;
    }
};

// The id passed here is also the key that finds the session's script in Bench.
CastDeviceModel model(const QString& id, const QString& name, CastProtocol protocol) {
    return CastDeviceModel::fromDevice(castDevice(id, name, protocol));
}

// Keeps the order of the list, so comparing the names checks the sorting as well as the content.
QStringList namesOf(const QList<CastDeviceModel>& devices) {
    QStringList names;
    for (const auto& device : devices) {
        names << device.name;
    }
    return names;
}

}  // namespace

// The slots share no members: each test builds its own service, and its own scripts where it needs
// them. start() leaves a task running so the test can act in the middle of it, while runTask()
// waits for the result and lets a CastError out to the caller. QtTest runs a slot once per row of
// the _data slot with the same name.
class TestPlayerCastService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the defaults, because the other tests shorten several of them and would not notice a
    // change. The 13 s limit lies one second above the 12 s search, so a normal scan ends by its
    // own duration and the limit only catches one that does not.
    void timingsAreThoseOfTheApp() {
        const PlayerCastTimings timings;
        QCOMPARE(timings.discoveryLimit, 13000ms);
        QCOMPARE(timings.chromecastLoadCheck, 2000ms);
        QCOMPARE(timings.soap.open, 3000ms);
        QCOMPARE(timings.soap.head, 3000ms);
        QCOMPARE(timings.soap.body, 3000ms);
        QCOMPARE(PlayerCastConfig{}.chromecastPort, quint16(8009));
        QCOMPARE(PlayerCastConfig{}.discovery.duration, 12000ms);
        const ChromecastDiscoveryTimings discovery;
        QCOMPARE(discovery.duration, 12000ms);
        QCOMPARE(discovery.probe, 2000ms);
        QCOMPARE(discovery.http.open, 3000ms);
        QCOMPARE(discovery.http.head, 5000ms);
        QCOMPARE(discovery.http.body, 5000ms);
    }

    void scanSortsByCodeUnitAndEndsWithTheStream() {
        Bench bench;
        PlayerCastService service(bench.config(400ms));
        // The library service is built by the constructor, before any scan or cast asks for it.
        QCOMPARE(bench.builds, 1);
        QElapsedTimer clock;
        clock.start();
        const auto scan = start(service.discoverDevices());
        QTRY_VERIFY(bench.chromecast.first()->running);
        // This name must be gone from the result: the next list carries c1 again as "alpha", and
        // merging instead of replacing would leave "old list" behind.
        bench.chromecast.first()->report({castDevice("c1", "old list", CastProtocol::Chromecast)});
        // Each list replaces the one before.
        bench.chromecast.first()->report({castDevice("c1", "alpha", CastProtocol::Chromecast),
                                          castDevice("c2", "Zeta", CastProtocol::Chromecast)});
        bench.dlna.first()->report({castDevice("d1", QStringLiteral("\u00C1gata")),
                                    castDevice("d2", "beta"), castDevice("d3", "Beta")});
        QTRY_VERIFY(scan.succeeded());
        // Devices were known almost at once, so the elapsed time shows the scan waited for the
        // stream to end and did not return on the first report. The bound leaves 50 ms of slack
        // below the 400 ms duration.
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(namesOf(scan.value()),
                 (QStringList{"Beta", "Zeta", "alpha", "beta", QStringLiteral("\u00C1gata")}));
        // After sorting, index 1 is Zeta from the Chromecast provider and index 0 is Beta from the
        // DLNA one, so each device keeps its own capability through the merge.
        QCOMPARE(castCapabilityText(scan.value().at(1).capability),
                 QStringLiteral("CastCapability.chromecast"));
        QCOMPARE(castCapabilityText(scan.value().at(0).capability),
                 QStringLiteral("CastCapability.dlna"));
        QVERIFY(!bench.chromecast.first()->running);
        QVERIFY(!bench.dlna.first()->running);
    }

    void scanEndsEarlyWhenEveryProviderFails() {
        Bench bench;
        // A 60 s search is far longer than the default 13 s limit, so finishing in under 5 s can
        // only come from the failures.
        PlayerCastService service(bench.config(60s));
        QElapsedTimer clock;
        clock.start();
        const auto scan = start(service.discoverDevices());
        bench.chromecast.first()->report({castDevice("c1", "Sala", CastProtocol::Chromecast)});
        bench.chromecast.first()->fail(QStringLiteral("SSDP socket: bind"));
        QVERIFY(!scan.done());  // the other provider still searches
        bench.dlna.first()->fail(QStringLiteral("SSDP socket: bind"));
        QTRY_VERIFY(scan.succeeded());
        QVERIFY(clock.elapsed() < 5000);
        // What a provider reported before it failed still counts, and the scan succeeds with it
        // instead of passing the failure on.
        QCOMPARE(namesOf(scan.value()), QStringList{"Sala"});
    }

    void scanIsCutAtItsLimit() {
        Bench bench;
        PlayerCastConfig config = bench.config(60s);
        // The limit is now far below the 60 s search and no provider fails, which leaves the limit
        // as the one thing that can end this scan. Running out of time is a success that returns
        // the devices found so far.
        config.timings.discoveryLimit = 300ms;
        PlayerCastService service(config);
        QElapsedTimer clock;
        clock.start();
        const auto scan = start(service.discoverDevices());
        bench.dlna.first()->report({castDevice("d1", "Sala LG")});
        QTRY_VERIFY(scan.succeeded());
        QVERIFY(clock.elapsed() >= 280);
        QCOMPARE(namesOf(scan.value()), QStringList{"Sala LG"});
        // The scan was stopped once the limit ran out.
        QVERIFY(!bench.chromecast.first()->running);
        QVERIFY(!bench.dlna.first()->running);
        QVERIFY(bench.dlna.first()->stops >= 1);
    }

    // The rows vary two things: the start position, where zero and negative values must be left
    // out of the media record, and the place of the account data in the URL path. The expected log
    // line is the same for all rows, because scheme, host and port are all that remains of the
    // URL.
    void castSendsTheStreamAtTheLocalPosition_data() {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("sentMs");  // -1: none
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        const QString live = QStringLiteral("http://h:8080/live/joe/s3cr3t/77.m3u8?password=pw");
        const QString hls = QStringLiteral(
            "CastService: source media type=hls (extensao da source .m3u8) "
            "url=http://h:8080/...");
        QTest::newRow("zero sends none") << qint64(0) << qint64(-1) << live << hls;
        QTest::newRow("negative sends none") << qint64(-5000) << qint64(-1) << live << hls;
        // Not a whole number of seconds, so rounding to seconds would show up here.
        QTest::newRow("a position") << qint64(90500) << qint64(90500) << live << hls;
        QTest::newRow("short list form")
            << qint64(0) << qint64(-1) << QStringLiteral("http://h:8080/joe/s3cr3t/77.m3u8") << hls;
        QTest::newRow("timeshift")
            << qint64(0) << qint64(-1)
            << QStringLiteral("http://h:8080/timeshift/joe/s3cr3t/60/2026-12-01:20-00/77.m3u8")
            << hls;
    }
    void castSendsTheStreamAtTheLocalPosition() {
        QFETCH(qint64, startMs);
        QFETCH(qint64, sentMs);
        QFETCH(QString, url);
        QFETCH(QString, logged);
        Bench bench;
        PlayerCastService service(bench.config());
        LogCapture log;
        // A DLNA target skips the pause and check that follow a Chromecast load.
        runTask(service.startCast(model("d1", "Sala LG", CastProtocol::Dlna), url,
                                  QStringLiteral("Filme"), QStringLiteral("http://h/p.jpg"),
                                  std::chrono::milliseconds(startMs)));
        QCOMPARE(bench.sessions.size(), 1);
        const CastMedia media = bench.sessions.first()->loaded.first();
        QCOMPARE(media.url, url);  // masking is for messages only
        QCOMPARE(media.type, CastMediaType::hls);
        QCOMPARE(media.title, QStringLiteral("Filme"));
        QCOMPARE(media.posterUrl, std::optional(QStringLiteral("http://h/p.jpg")));
        // An absent position is mapped to -1 so one integer column covers both cases: startMs 0
        // gives no position and compares as -1, while 90500 compares as itself.
        QCOMPARE(media.startPosition ? media.startPosition->count() : qint64(-1), sentMs);
        QVERIFY(media.subtitles.isEmpty());
        QVERIFY2(log.joined().contains(logged), qPrintable(log.joined()));
        // Searches everything captured during the cast, not just the line about the media type.
        QVERIFY(!log.joined().contains(QStringLiteral("s3cr3t")));
        QVERIFY(!log.joined().contains(QStringLiteral("joe")));
    }

    void chromecastLoadIsCheckedAfterAPause_data() {
        QTest::addColumn<CastProtocol>("protocol");
        QTest::addColumn<CastSessionState>("after");
        QTest::addColumn<QString>("failure");  // empty: passes
        // The type in this text is mp4 because the test's URL path ends in a bare 77: with no
        // extension to go by, mp4 is what gets inferred. The query with its token is dropped along
        // with the path.
        const QString refused = QStringLiteral(
            "Chromecast abriu o receiver, mas recusou a midia (tipo inferido: mp4, url: "
            "http://h:8080/...).");
        QTest::newRow("idle refuses")
            << CastProtocol::Chromecast << CastSessionState::idle << refused;
        QTest::newRow("buffering passes")
            << CastProtocol::Chromecast << CastSessionState::buffering << QString();
        QTest::newRow("playing passes")
            << CastProtocol::Chromecast << CastSessionState::playing << QString();
        // The same idle state that refuses a Chromecast cast must be ignored here, so the check
        // depends on the protocol and not on the state alone.
        QTest::newRow("DLNA is not checked")
            << CastProtocol::Dlna << CastSessionState::idle << QString();
    }
    void chromecastLoadIsCheckedAfterAPause() {
        QFETCH(CastProtocol, protocol);
        QFETCH(CastSessionState, after);
        QFETCH(QString, failure);
        Bench bench;
        bench.scripts["r1"].stateAfterLoad = after;
        PlayerCastService service(bench.config());
        QElapsedTimer clock;
        clock.start();
        QString caught;
        try {
            runTask(service.startCast(model("r1", "Sala", protocol),
                                      QStringLiteral("http://h:8080/live/joe/s3cr3t/77?token=abc"),
                                      QStringLiteral("Canal"), std::nullopt, 0ms));
        } catch (const CastError& error) {
            caught = error.message();
        }
        // An empty string stands for "nothing was thrown", so this one comparison covers the
        // passing rows and the refusal.
        QCOMPARE(caught, failure);
        if (protocol == CastProtocol::Chromecast) {
            QVERIFY(clock.elapsed() >= 140);  // read only once the pause has passed
        }
        // The session that refused the media stays the active one.
        QCOMPARE(service.libraryService()->activeSession(), bench.sessions.first().data());
    }

    // An error raised by the load itself reaches the caller with its own text, not reworded into
    // the refusal message of the later check. It holds no URL, so masking leaves it as it is.
    void failuresOfTheLayerPassThrough() {
        Bench bench;
        bench.scripts["r1"].loadError = QStringLiteral("Receptor recusou o LOAD");
        PlayerCastService service(bench.config());
        QString caught;
        try {
            runTask(service.startCast(model("r1", "Sala", CastProtocol::Chromecast),
                                      QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                      std::nullopt, 0ms));
        } catch (const CastError& error) {
            caught = error.message();
        }
        QCOMPARE(caught, QStringLiteral("Receptor recusou o LOAD"));
    }

    // The caller puts the failure's text on screen after "Falha no cast: ": a stream URL
    // inside it keeps its scheme, host and port only.
    void failureTextsShowTheHostOnly_data() {
        // In each row the words around the URL survive and only the URL is shortened: a port is
        // kept if present, none is added if absent, and user info before the host is removed with
        // the path.
        QTest::addColumn<QString>("loadError");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short list form")
            << "Nao foi possivel abrir http://h:8080/joe/s3cr3t/77 no receptor"
            << "Nao foi possivel abrir http://h:8080/... no receptor";
        QTest::newRow("timeshift") << "Falhou: https://h/timeshift/joe/s3cr3t/60/x/77.ts"
                                   << "Falhou: https://h/...";
        QTest::newRow("user info") << "Falhou: http://joe:s3cr3t@h/77"
                                   << "Falhou: http://h/...";
    }
    void failureTextsShowTheHostOnly() {
        QFETCH(QString, loadError);
        QFETCH(QString, shown);
        Bench bench;
        bench.scripts["r1"].loadError = loadError;
        PlayerCastService service(bench.config());
        QString caught;
        try {
            runTask(service.startCast(model("r1", "Sala", CastProtocol::Dlna),
                                      QStringLiteral("http://h:8080/joe/s3cr3t/77"),
                                      QStringLiteral("T"), std::nullopt, 0ms));
        } catch (const CastError& error) {
            caught = error.message();
        }
        QCOMPARE(caught, shown);
    }

    // A switch whose load fails leaves the library holding the new receiver's session:
    // the receiver cast to before is no longer alive, and the new one is.
    void aFailedSwitchLeavesTheOldCastDead() {
        Bench bench;
        // Only c2 fails; c1 has no entry and loads with the default script.
        bench.scripts.insert(QStringLiteral("c2"),
                             FakeCastSession::Script{.loadError = QStringLiteral("recusado")});
        PlayerCastService service(bench.config());
        const CastDeviceModel first = model("c1", "Sala", CastProtocol::Chromecast);
        const CastDeviceModel second = model("c2", "Quarto", CastProtocol::Chromecast);
        runTask(service.startCast(first, QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                  std::nullopt, 0ms));
        QVERIFY(runTask(service.isActiveSessionAlive(first)));
        bool failed = false;
        try {
            runTask(service.startCast(second, QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                      std::nullopt, 0ms));
        } catch (const CastError&) {
            failed = true;
        }
        QVERIFY(failed);
        // Liveness is asked for a given device, so a session that is alive for c2 must still
        // answer no for c1. A caller that kept c1 on screen after the failed switch learns here
        // that its cast is gone.
        QVERIFY(!runTask(service.isActiveSessionAlive(first)));
        QVERIFY(runTask(service.isActiveSessionAlive(second)));
        runTask(service.disconnect());
        QVERIFY(!runTask(service.isActiveSessionAlive(second)));
    }

    void withoutASessionNothingIsAlive() {
        Bench bench;
        PlayerCastService service(bench.config());
        // Without a session the stream is null, not an empty stream, so callers have to test it
        // before connecting.
        QVERIFY(!service.activeSessionStatusStream());
        QVERIFY(!runTask(service.isActiveSessionAlive(model("c", "C", CastProtocol::Chromecast))));
        // The reading is a filled record even without a session: the labels describe the missing
        // session, the optionals stay empty and error is not set.
        const auto reading =
            runTask(service.activePlaybackDiagnostic(model("c", "C", CastProtocol::Chromecast)));
        QCOMPARE(reading.protocolLabel, QStringLiteral("nenhum"));
        QCOMPARE(reading.state, QStringLiteral("desconectado"));
        QVERIFY(!reading.position && !reading.duration && !reading.hasTimeline);
        QCOMPARE(reading.source, QStringLiteral("sem sessao ativa"));
        QVERIFY(!reading.error);
        // checkedAt is the time of the reading; five seconds of tolerance keeps a slow machine
        // from failing the test.
        QVERIFY(qAbs(reading.checkedAt.secsTo(QDateTime::currentDateTime())) < 5);
    }

    // Chromecast and AirPlay sessions are read the same way and differ only in their label, which
    // also ends the source text.
    void sessionReadingsAndLiveness_data() {
        QTest::addColumn<CastProtocol>("protocol");
        QTest::addColumn<QString>("label");
        QTest::newRow("Chromecast") << CastProtocol::Chromecast << "Chromecast";
        QTest::newRow("AirPlay") << CastProtocol::AirPlay << "AirPlay";
    }
    void sessionReadingsAndLiveness() {
        QFETCH(CastProtocol, protocol);
        QFETCH(QString, label);
        Bench bench;
        PlayerCastConfig config = bench.config();
        config.timings.chromecastLoadCheck = 1ms;
        PlayerCastService service(config);
        const CastDeviceModel device = model("r1", "Sala", protocol);
        runTask(service.startCast(device, QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                  std::nullopt, 0ms));
        FakeCastSession* session = bench.sessions.first();
        session->remotePosition = 12500ms;
        auto reading = runTask(service.activePlaybackDiagnostic(device));
        QCOMPARE(reading.protocolLabel, label);
        QCOMPARE(reading.state, QStringLiteral("playing"));
        QCOMPARE(reading.position, std::optional(12500ms));
        // The duration is known but zero, as for a live channel, so the timeline reported next
        // rests on the 12.5 s position alone. Once the position is zero too, further down, there
        // is no timeline.
        QCOMPARE(reading.duration, std::optional(0ms));
        QVERIFY(reading.hasTimeline);
        QCOMPARE(reading.source, QStringLiteral("sessao ") + label);
        QVERIFY(!reading.error);
        session->remotePosition = 0ms;
        QVERIFY(!runTask(service.activePlaybackDiagnostic(device)).hasTimeline);

        auto stream = service.activeSessionStatusStream();
        QVERIFY(stream);
        QStringList statuses;
        // Connected while the session is already playing. The expected list further down starts
        // with paused, so the stream passes on changes and does not repeat the current status to a
        // new listener.
        connect(
            stream.get(), &CastSessionStatusStream::status, this,
            [&statuses](CastSessionStatus status) { statuses << castSessionStatusText(status); });
        QVERIFY(runTask(service.isActiveSessionAlive(device)));
        session->setRemoteState(CastSessionState::paused);
        // Paused still counts as alive; only the disconnected state that follows ends it.
        QVERIFY(runTask(service.isActiveSessionAlive(device)));
        session->setRemoteState(CastSessionState::disconnected);
        QVERIFY(!runTask(service.isActiveSessionAlive(device)));
        QCOMPARE(statuses,
                 (QStringList{"CastSessionStatus.paused", "CastSessionStatus.disconnected"}));
        // The library still holds the dead session, so its own state text is read, not the
        // "desconectado" given when there is no session.
        QCOMPARE(runTask(service.activePlaybackDiagnostic(device)).state,
                 QStringLiteral("disconnected"));
    }

    // Liveness and readings are separate answers: the session is there, so it is alive, but
    // without an AVTransport nothing can be asked of the device. An error in the reading must
    // therefore not be taken as the end of the cast.
    void dlnaWithoutControlPointIsAliveButUnread() {
        Bench bench;
        PlayerCastService service(bench.config());
        const CastDeviceModel device = model("d1", "Sala LG", CastProtocol::Dlna);
        runTask(service.startCast(device, QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                  std::nullopt, 0ms));
        QVERIFY(runTask(service.isActiveSessionAlive(device)));
        const auto reading = runTask(service.activePlaybackDiagnostic(device));
        QCOMPARE(reading.protocolLabel, QStringLiteral("DLNA/UPnP"));
        QCOMPARE(reading.state, QStringLiteral("sem AVTransport"));
        QCOMPARE(reading.source, QStringLiteral("metadata do dispositivo"));
        QCOMPARE(reading.error, std::optional(QStringLiteral("AVTransport ausente")));
        QVERIFY(!reading.hasTimeline && !reading.position && !reading.duration);
    }

    void eachDisconnectBuildsAFreshService() {
        Bench bench;
        PlayerCastService service(bench.config());
        const CastDeviceModel device = model("d1", "Sala LG", CastProtocol::Dlna);
        runTask(service.startCast(device, QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                  std::nullopt, 0ms));
        // Kept only to compare addresses after the rebuild; the object must not be used through it
        // once disconnect has run.
        CastService* first = service.libraryService();
        int disposals = 0;
        int sessionEnds = 0;
        // Providers go with their service; what counts is that they were disposed first.
        const auto countDisposals = [&](FakeDiscoveryProvider* provider) {
            connect(provider, &FakeDiscoveryProvider::disposedNow, this,
                    [&disposals] { ++disposals; });
        };
        countDisposals(bench.chromecast.last());
        countDisposals(bench.dlna.last());
        connect(bench.sessions.first(), &CastSession::stateChanged, this,
                [&sessionEnds](CastSessionState state) {
                    sessionEnds += state == CastSessionState::disconnected ? 1 : 0;
                });
        runTask(service.disconnect());
        QCOMPARE(bench.builds, 2);
        // Listeners hear of the end exactly once, although both the session and the service
        // holding it are being given up.
        QCOMPARE(sessionEnds, 1);
        QVERIFY(service.libraryService() != first);
        QVERIFY(!service.libraryService()->activeSession());
        QVERIFY(!runTask(service.isActiveSessionAlive(device)));
        // The replacement is in place as soon as disconnect returns, but the old service may be
        // taken down a little later, so this waits. Two providers were watched, hence 2.
        QTRY_COMPARE(disposals, 2);
        QTRY_VERIFY(bench.sessions.first().isNull());

        // Only one provider of the second build is watched, so its disposal takes the count from 2
        // to 3. This disconnect has no session to close and rebuilds all the same.
        countDisposals(bench.chromecast.last());
        runTask(service.disconnect());
        QCOMPARE(bench.builds, 3);
        QTRY_COMPARE(disposals, 3);

        service.dispose();
        QVERIFY(service.isDisposed());
        // After dispose no replacement is built, so the newest provider still exists and its
        // counter can be read directly. Disconnecting and disposing again must change neither this
        // count nor the number of builds.
        QCOMPARE(bench.chromecast.last()->disposals, 1);
        runTask(service.disconnect());
        service.dispose();
        QCOMPARE(bench.builds, 3);
        QCOMPARE(bench.chromecast.last()->disposals, 1);
    }

    // Cast attempts against a real receiver (the fake Chromecast on loopback, MP4 through
    // the proxy) give back what they take: after warming up, more attempts, played and
    // refused, leave no more objects alive than before them.
    void castAttemptsLeaveNoObjectsBehind() {
        // Filter rules hold for the whole process, so the empty rules at the end of the test undo
        // this.
        QLoggingCategory::setFilterRules(QStringLiteral("corvane.cast.debug=false"));
        FakeChromecast receiver;
        FakeRangeUpstream source(4 * 1024 * 1024);
        PlayerCastConfig config;
        // No discovery is needed, since the device comes straight from the fake receiver.
        config.providers = [] { return std::vector<std::unique_ptr<CastDiscoveryProvider>>(); };
        config.timings.chromecastLoadCheck = 150ms;
        // Ping and status poll are shorter than the 150 ms pause after a load, so an attempt lasts
        // long enough for them to come due. The 2 s limits bound a launch or load that gets no
        // answer.
        config.chromecastSession.channel.ping = 100ms;
        config.chromecastSession.launch = 2s;
        config.chromecastSession.load = 2s;
        config.chromecastSession.statusPoll = 100ms;
        auto service = std::make_unique<PlayerCastService>(config);
        const CastDeviceModel device = CastDeviceModel::fromDevice(receiver.device());
        QPointer<CastSession> last;
        // One full round of cast and disconnect, returning the failure text or an empty string. It
        // disconnects after a refusal as well, because the refused session stays active. The
        // session is noted before the disconnect, as afterwards the library service is a new one
        // without a session.
        const auto attempt = [&](bool refused) {
            receiver.setLoadAnswer(refused ? Receiver::LoadAnswer::Failed
                                           : Receiver::LoadAnswer::Play);
            QString failure;
            try {
                runTask(service->startCast(device, source.url(), QStringLiteral("Filme"),
                                           std::nullopt, 0ms));
            } catch (const CastError& error) {
                failure = error.message();
            }
            last = service->libraryService()->activeSession();
            runTask(service->disconnect());
            return failure;
        };
        LiveObjects live;
        // One attempt of each kind comes first, so objects created once and then kept are already
        // part of the baseline.
        QVERIFY(attempt(false).isEmpty());
        QVERIFY(!attempt(true).isEmpty());
        // Runs pending deletions, which would otherwise inflate the baseline and hide a leak of
        // the same size.
        LiveObjects::flushDeletions();
        QTRY_VERIFY(last.isNull());
        const qsizetype before = live.count();
        live.mark();
        // Three rounds of a played and a refused cast make six attempts; even one object left by
        // each would put the count six above the baseline.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(attempt(false).isEmpty());
            QTRY_VERIFY(last.isNull());
            QVERIFY(!attempt(true).isEmpty());
            QTRY_VERIFY(last.isNull());
        }
        // The result of the wait is ignored on purpose: the check after it repeats the condition
        // and, on failure, names what was created since the mark.
        QTest::qWaitFor(
            [&] {
                LiveObjects::flushDeletions();
                return live.count() <= before;
            },
            kWaitMs);
        QVERIFY2(live.count() <= before,
                 qPrintable(QStringLiteral("%1 more: ").arg(live.count() - before) +
                            live.madeSinceMark().join(u' ')));
        // Destroyed explicitly so its teardown still runs under the quiet log rules.
        service.reset();
        QLoggingCategory::setFilterRules(QString());
    }

    void disposeDuringADisconnectBuildsNothing_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void disposeDuringADisconnectBuildsNothing() {
        QFETCH(bool, destroy);
        Bench bench;
        // Keeps the session's disconnect pending until the test releases it, which opens the gap
        // in which the service is disposed or destroyed.
        bench.scripts["d1"].holdDisconnect = true;
        auto service = std::make_unique<PlayerCastService>(bench.config());
        runTask(service->startCast(model("d1", "Sala LG", CastProtocol::Dlna),
                                   QStringLiteral("http://h/a.mp4"), QStringLiteral("T"),
                                   std::nullopt, 0ms));
        QPointer<FakeCastSession> session = bench.sessions.first();
        CastService* library = service->libraryService();
        const auto disconnecting = start(service->disconnect());
        // Waits until the disconnect has reached the session; otherwise the service could go away
        // before the task got to the point under test.
        QTRY_COMPARE(session->disconnects, 1);
        QVERIFY(!disconnecting.done());
        if (destroy) {
            // The running disconnect must outlive the service it was called on. From here the
            // service pointer is null, so the later checks on it are limited to the other row.
            service.reset();
        } else {
            service->dispose();
        }
        session->releaseDisconnect();
        QTRY_VERIFY(disconnecting.done());
        // The interrupted disconnect ends normally, not with an error, and the build count stays
        // at 1 where an undisturbed disconnect would have made it 2.
        QVERIFY(!disconnecting.failure());
        QCOMPARE(bench.builds, 1);
        if (!destroy) {
            // With no rebuild, the disposed service goes on returning the library service it had
            // before.
            QCOMPARE(service->libraryService(), library);
            QVERIFY(service->isDisposed());
        }
        // The session is freed once its disconnect is over.
        QTRY_VERIFY(!session);
    }
};

// Runs the tests under a QCoreApplication: they need an event loop for timers and tasks, but no
// display.
QTEST_GUILESS_MAIN(TestPlayerCastService)
#include "tst_player_cast_service.moc"
