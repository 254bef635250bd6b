// The cast service over its discovery manager and session factory: lists merged by id and
// replaced, the scan's end, a failing provider that spares the others, sessions dropped
// and kept, the default media transformation and the AirPlay session.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "cast/airplay_session.h"
#include "cast/cast_service.h"
#include "fake_cast.h"
#include "log_capture.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Drives the discovery manager and the cast service with fake providers and fake sessions, so a
// test decides what is found, what fails and when. Lists reported by a fake provider pass through
// the manager, which merges them and signals the result; the service takes that manager and a
// session factory, and swaps its active session on connect. The tests then read counters and weak
// pointers on the fakes to see what was stopped, disconnected or freed. Device lists are compared
// as "id=name" strings, which check order, identity and which of two devices with one id was kept.
QStringList idsOf(const QList<CastReceiverDevice>& devices) {
    QStringList ids;
    for (const auto& device : devices) {
        ids << device.id + QLatin1Char('=') + device.name;
    }
    return ids;
}

// Non-owning views of the fakes inside a manager. The manager owns the providers, so these
// pointers are usable just as long as it, or the service holding it, lives.
struct Providers {
    FakeDiscoveryProvider* chromecast = nullptr;
    FakeDiscoveryProvider* dlna = nullptr;
    FakeDiscoveryProvider* airplay = nullptr;
};

// The default of 12 seconds is far longer than these tests need, so a scan ends by itself only
// where a short duration is passed.
std::unique_ptr<CastDiscoveryManager> makeManager(Providers& out,
                                                  std::chrono::milliseconds duration = 12s) {
    std::vector<std::unique_ptr<CastDiscoveryProvider>> list;
    auto chromecast = std::make_unique<FakeDiscoveryProvider>(CastProtocol::Chromecast);
    auto dlna = std::make_unique<FakeDiscoveryProvider>(CastProtocol::Dlna);
    auto airplay = std::make_unique<FakeDiscoveryProvider>(CastProtocol::AirPlay);
    // The raw pointers must be taken before the moves below, which leave the three unique_ptrs
    // null.
    out = {chromecast.get(), dlna.get(), airplay.get()};
    list.push_back(std::move(chromecast));
    list.push_back(std::move(dlna));
    list.push_back(std::move(airplay));
    return std::make_unique<CastDiscoveryManager>(std::move(list), CastDiscoveryTimings{duration});
}

// Builds fake sessions by the device's id and keeps them for the test to look at.
struct SessionBench {
    // Looked up by device id when the factory runs, so a script must be set before the connect it
    // is meant for. An id with no entry gets a default-constructed script.
    QHash<QString, FakeCastSession::Script> scripts;
    // In order of creation. A QPointer turns null when its session is destroyed, which is how the
    // tests see that a dropped session was really freed.
    QList<QPointer<FakeCastSession>> made;

    // The returned function captures this bench by pointer, so the bench has to outlive the
    // service. The tests declare it before the service, and locals are destroyed in reverse order.
    CastSessionFactory factory() {
        return [this](const CastReceiverDevice& device) -> CastSessionPtr {
            // AirPlay devices get the real session class, and it is not recorded in `made`.
            if (device.protocol == CastProtocol::AirPlay) {
                return CastSessionPtr(new AirPlaySession(device));
            }
            auto* session = new FakeCastSession(device, scripts.value(device.id));
            made.append(session);
            return CastSessionPtr(session);
        };
    }
};

}  // namespace

class TestCastService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void managerMergesListsByIdAndReplacesThem() {
        Providers p;
        auto manager = makeManager(p);
        QSignalSpy lists(manager.get(), &CastDiscoveryManager::devicesChanged);
        manager->start();

        // Only the Chromecast and DLNA providers scan, each for the scan's duration.
        QCOMPARE(p.chromecast->startDurations, QList<std::chrono::milliseconds>{12s});
        QCOMPARE(p.dlna->startDurations, QList<std::chrono::milliseconds>{12s});
        QVERIFY(p.airplay->startDurations.isEmpty());

        // Two clashes are set up: "same" is reported by both providers, and "b1" twice in one DLNA
        // list. The merged list keeps the Chromecast "same" and the first "b1", so five reported
        // devices become three.
        p.chromecast->report({castDevice("a1", "Quarto", CastProtocol::Chromecast),
                              castDevice("same", "Chromecast", CastProtocol::Chromecast)});
        p.dlna->report(
            {castDevice("b1", "Sala LG"), castDevice("same", "DLNA twin"), castDevice("b1", "x")});
        QCOMPARE(lists.count(), 2);
        QCOMPARE(idsOf(lists.at(1).at(0).value<QList<CastReceiverDevice>>()),
                 (QStringList{"a1=Quarto", "same=Chromecast", "b1=Sala LG"}));

        // A provider's new list replaces its old one: what it no longer has is gone, and
        // the other provider's device of the same id shows through.
        p.chromecast->report({castDevice("a2", "Escritorio", CastProtocol::Chromecast)});
        // "a2" comes first although it was reported last: the merged order puts Chromecast devices
        // ahead of DLNA ones, whatever the order of the reports.
        QCOMPARE(idsOf(lists.last().at(0).value<QList<CastReceiverDevice>>()),
                 (QStringList{"a2=Escritorio", "b1=Sala LG", "same=DLNA twin"}));
        QCOMPARE(idsOf(manager->devices()),
                 idsOf(lists.last().at(0).value<QList<CastReceiverDevice>>()));

        // A new scan starts from nothing.
        manager->start();
        // DLNA alone reports after the restart, so an "a2" left over from the first scan would
        // show up here.
        p.dlna->report({castDevice("b2", "Cozinha")});
        QCOMPARE(idsOf(manager->devices()), QStringList{"b2=Cozinha"});
    }

    void managerEndsTheScanAtItsDuration() {
        Providers p;
        auto manager = makeManager(p, 150ms);
        QSignalSpy finished(manager.get(), &CastDiscoveryManager::finished);
        QSignalSpy lists(manager.get(), &CastDiscoveryManager::devicesChanged);
        QElapsedTimer clock;
        clock.start();
        manager->start();
        QCOMPARE(p.dlna->startDurations, QList<std::chrono::milliseconds>{150ms});
        QVERIFY(manager->isRunning());
        QTRY_COMPARE(finished.count(), 1);
        // The wait above returns as soon as the signal arrives, so this lower bound catches a scan
        // that ends early.
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(!manager->isRunning());
        // The two providers that were started are stopped once each; AirPlay was never started and
        // gets no stop.
        QCOMPARE(p.chromecast->stops, 1);
        QCOMPARE(p.dlna->stops, 1);
        QCOMPARE(p.airplay->stops, 0);
        // A list that arrives after the end is not part of the scan.
        p.dlna->report({castDevice("late", "Late")});
        QCOMPARE(lists.count(), 0);
        QVERIFY(manager->devices().isEmpty());
    }

    void providerFailureSparesTheOthers() {
        LogCapture log;
        Providers p;
        auto manager = makeManager(p);
        QSignalSpy finished(manager.get(), &CastDiscoveryManager::finished);
        manager->start();
        p.dlna->report({castDevice("b1", "Sala LG")});
        p.chromecast->fail(QStringLiteral("socket bind failed"));
        p.chromecast->stopDiscovery();  // the failing provider ends its own part
        // DLNA is still scanning, so the end of one provider must not end the whole scan or signal
        // `finished`.
        QVERIFY(manager->isRunning());
        QCOMPARE(finished.count(), 0);
        // A report after the failure must still be merged, and the error text must reach the log
        // rather than be lost.
        p.dlna->report({castDevice("b1", "Sala LG"), castDevice("b2", "Cozinha")});
        QCOMPARE(idsOf(manager->devices()), (QStringList{"b1=Sala LG", "b2=Cozinha"}));
        QVERIFY(log.joined().contains(QStringLiteral("socket bind failed")));
    }

    void connectDropsThePreviousSession_data() {
        QTest::addColumn<bool>("previousDisconnectThrows");
        QTest::newRow("clean disconnect") << false;
        QTest::newRow("disconnect throws") << true;
    }
    // Both rows expect the same outcome: an error thrown while disconnecting the old session must
    // not stop the new one from connecting and becoming active.
    void connectDropsThePreviousSession() {
        QFETCH(bool, previousDisconnectThrows);
        Providers p;
        SessionBench bench;
        if (previousDisconnectThrows) {
            bench.scripts["one"].disconnectError = QStringLiteral("socket gone");
        }
        CastService service(makeManager(p), bench.factory());
        QVERIFY(service.activeSession() == nullptr);

        CastSession* first = runTask(service.connect(castDevice("one", "Um")));
        QCOMPARE(service.activeSession(), first);
        QCOMPARE(first->state(), CastSessionState::connected);

        CastSession* second = runTask(service.connect(castDevice("two", "Dois")));
        QCOMPARE(service.activeSession(), second);
        QVERIFY(second != first);
        QCOMPARE(bench.made.size(), 2);
        QCOMPARE(bench.made.at(0)->disconnects, 1);
        QCOMPARE(bench.made.at(1)->connects, 1);
        // The dropped session is freed.
        QTRY_VERIFY(bench.made.at(0).isNull());
    }

    // The old session is disconnected before the new one is known to work, yet it is replaced only
    // on success. After a failure the service therefore still points to a session that exists but
    // is no longer connected.
    void failedConnectKeepsThePreviousSession() {
        Providers p;
        SessionBench bench;
        bench.scripts["bad"].connectError = QStringLiteral("Renderer DLNA nao respondeu");
        CastService service(makeManager(p), bench.factory());
        CastSession* first = runTask(service.connect(castDevice("one", "Um")));

        bool failed = false;
        try {
            runTask(service.connect(castDevice("bad", "Ruim")));
        } catch (const CastError& error) {
            failed = true;
            QCOMPARE(error.message(), QStringLiteral("Renderer DLNA nao respondeu"));
        }
        QVERIFY(failed);
        // The previous session stays the active one, now disconnected.
        QCOMPARE(service.activeSession(), first);
        QCOMPARE(first->state(), CastSessionState::disconnected);
        // Index 1 is the session whose connect failed; it was never made active and must be freed,
        // not leaked.
        QTRY_VERIFY(bench.made.at(1).isNull());
    }

    // Connecting and loading are separate steps: "two" became active when its connect succeeded,
    // so a later load error does not bring "one" back.
    void failedLoadKeepsTheNewSession() {
        Providers p;
        SessionBench bench;
        bench.scripts["two"].loadError = QStringLiteral("DLNA Play falhou: HTTP 500");
        CastService service(makeManager(p), bench.factory());
        runTask(service.connect(castDevice("one", "Um")));
        CastSession* second = runTask(service.connect(castDevice("two", "Dois")));
        CastMedia media;
        media.url = QStringLiteral("http://127.0.0.1/v.mp4");
        QVERIFY_THROWS_EXCEPTION(CastError, runTask(second->load(media)));
        QCOMPARE(service.activeSession(), second);
    }

    void disposeRunsOnce() {
        Providers p;
        SessionBench bench;
        // Makes the session's disconnect fail, to show that dispose still clears and frees it.
        bench.scripts["one"].disconnectError = QStringLiteral("already gone");
        CastService service(makeManager(p), bench.factory());
        service.startDiscovery();
        runTask(service.connect(castDevice("one", "Um")));
        // A copy of the weak pointer, taken while the session is alive, so that its destruction
        // can be observed after dispose.
        QPointer<FakeCastSession> session = bench.made.at(0);

        service.dispose();
        QVERIFY(service.isDisposed());
        QVERIFY(service.activeSession() == nullptr);
        QCOMPARE(p.dlna->stops, 1);
        QCOMPARE(p.dlna->disposals, 1);
        // AirPlay never scanned, but disposal covers it as well: it goes to every provider, unlike
        // stopping, which concerns those that were started.
        QCOMPARE(p.airplay->disposals, 1);
        QTRY_VERIFY(session.isNull());

        // The counts stay at 1 after a second call. From then on starting discovery returns null,
        // while connect throws a CastError.
        service.dispose();
        QCOMPARE(p.dlna->disposals, 1);
        QCOMPARE(p.chromecast->disposals, 1);
        QVERIFY(service.startDiscovery() == nullptr);
        QVERIFY_THROWS_EXCEPTION(CastError, runTask(service.connect(castDevice("x", "X"))));
    }

    // The refusal reaches the caller as a CastError out of connect, and the earlier session stays
    // the active one, as with any failed connect.
    void airPlaySessionIsRefused() {
        Providers p;
        SessionBench bench;
        CastService service(makeManager(p), bench.factory());
        CastSession* first = runTask(service.connect(castDevice("one", "Um")));
        QString text;
        try {
            runTask(service.connect(castDevice("ap", "Apple TV", CastProtocol::AirPlay)));
        } catch (const CastError& error) {
            text = error.message();
        }
        QCOMPARE(text, QStringLiteral("AirPlay nao suportado"));
        QCOMPARE(service.activeSession(), first);
    }

    void defaultTransformKeepsTheMedia_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("hls") << int(CastMediaType::hls);
        QTest::newRow("mp4") << int(CastMediaType::mp4);
        QTest::newRow("mkv") << int(CastMediaType::mkv);
        QTest::newRow("mpegTs") << int(CastMediaType::mpegTs);
    }
    void defaultTransformKeepsTheMedia() {
        QFETCH(int, type);
        CastMedia media;
        // The path ends in .ts while the type varies by row, so a type inferred from the URL would
        // fail the hls, mp4 and mkv rows. The query with two parameters would reveal a URL that
        // was cut or rebuilt.
        media.url = QStringLiteral("http://127.0.0.1:8765/live/u/p/77.ts?a=1&b=2");
        media.type = CastMediaType(type);
        DefaultCastMediaTransformer transformer;
        const CastTransformedMedia sent = runTask(transformer.transform(media));
        QCOMPARE(sent.url, media.url);
        QCOMPARE(int(sent.type), type);
    }

    void metadataKeepsInsertionOrder() {
        CastMetadata metadata;
        metadata.set("server", "Linux UPnP/1.0");
        metadata.set("friendlyName", "Sala LG");
        metadata.set("udn", "uuid:1");
        // Setting an existing key replaces its value in place: the size stays 3, and "server"
        // keeps the first position with the new value "Eureka".
        metadata.set("server", "Eureka");
        QCOMPARE(metadata.size(), 3);
        QCOMPARE(metadata.entries().at(0).first, QStringLiteral("server"));
        QCOMPARE(metadata.entries().at(0).second, QStringLiteral("Eureka"));
        QCOMPARE(metadata.entries().at(2).first, QStringLiteral("udn"));
        // Keys are case-sensitive: "udn" was set, so "UDN" finds nothing.
        QVERIFY(!metadata.value("UDN").has_value());
    }
};

QTEST_GUILESS_MAIN(TestCastService)
#include "tst_cast_service.moc"
