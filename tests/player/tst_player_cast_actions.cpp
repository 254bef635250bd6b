// The player's cast actions over a scripted cast service whose every call waits for the
// test's answer, and a scripted screen that records keep-awake, pauses and messages; the
// close while casting through the real screen state against the development gateway.

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "fake_cast.h"
#include "fake_cast_network.h"
#include "fake_gateway.h"
#include "fake_player_cast_service.h"
#include "platform/keep_awake_backend.h"
#include "player_actions_fake_host.h"
#include "run_task.h"
#include "service/cast/player_cast_service.h"
#include "service/desktop/sessao_service.h"
#include "test_env.h"
#include "test_protection.h"
#include "view/player/player_cast_actions.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using Kind = HeldCastCall::Kind;

namespace {

// The name under which the fake gateway logs a progress save. The close case counts it to show
// that nothing is saved before the last reading arrives and that one save follows it.
const QString kSave = QStringLiteral("player_playback_progress_salvar");
// Shown when the receiver is lost, by status or by watchdog. A disconnect the user asked for ends
// with "Cast desconectado" instead, so the absence of this text proves that an expected end was
// not taken for a loss.
const QString kLost = QStringLiteral("Cast desconectado na TV");

// Swallows the request to the operating system, so a case cannot change the power state of the
// machine it runs on. KeepAwakeState still keeps its own flags, which the close case reads through
// castActive().
class NoBackend final : public platform::KeepAwakeBackend {
public:
    void setExecutionState(quint32) override {}
};

// The real player screen state over desktop services with no backend and the given cast
// service, its media set and not yet started.
struct HostedPlayer {
    // Declared before state on purpose: members are destroyed in reverse order, so the screen goes
    // before the services it was given pointers to.
    KeepAwakeState keepAwake{[] { return std::make_unique<NoBackend>(); }};
    PlayerTray tray{PlayerTrayTiming{}, [] { return false; }};
    NotificationSetupState notifications{
        [] { return std::unique_ptr<platform::NotificationSetup>(); }};
    std::unique_ptr<PlayerViewState> state;

    // The cast service is borrowed, not owned, so it must outlive this object; both hosted cases
    // declare theirs first. Playback begins only when the case calls start().
    HostedPlayer(PlayerCastServiceInterface& cast, const PlayerViewTiming& timing, qint64 itemId,
                 const QString& type, const QString& title, const QString& streamUrl) {
        PlayerViewServices services;
        services.keepAwake = &keepAwake;
        services.tray = &tray;
        services.notifications = &notifications;
        services.cast = &cast;
        state = std::make_unique<PlayerViewState>(services, timing);
        state->setVideoOutput(false);
        CatalogItemModel item;
        item.id = itemId;
        item.contentType = type;
        item.title = title;
        CatalogSourceModel source;
        // Gives item 7 the source 70, the same pair that make() sets on the scripted host.
        source.id = itemId * 10;
        source.itemId = itemId;
        source.streamUrl = streamUrl;
        state->setMedia(item, source);
    }
};

}  // namespace

// A scripted call stays held in the service until the case answers it through pending(kind), so
// the state between a request and its answer can be checked step by step. Work that resumes after
// an answer may need the event loop, hence the QTRY macros; a plain QCOMPARE right after a call
// claims that the effect is already there. Most cases use the three objects from make(); the two
// hosted ones build a whole screen with a service of their own and leave these null.
class TestPlayerCastActions : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlayerHost> m_host;
    std::unique_ptr<FakePlayerCastService> m_service;
    // Built on references to the host and the service, so it has to go before either of them. The
    // declaration order gives that at destruction; make() and cleanup() do it by hand.
    std::unique_ptr<PlayerCastActions> m_cast;
    const CastDeviceModel m_sala =
        castReceiver(QStringLiteral("uuid:sala"), QStringLiteral("Sala"));
    const CastDeviceModel m_quarto = castReceiver(
        QStringLiteral("uuid:quarto"), QStringLiteral("Quarto"), CastCapability::chromecast);
    const CastDeviceModel m_cozinha =
        castReceiver(QStringLiteral("uuid:cozinha"), QStringLiteral("Cozinha"));

    // Made once in initTestCase and shared by all cases, unlike the three objects above. Its
    // request log therefore carries over, and a case that counts requests clears it first.
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<TempUserDirs> m_dirs;
    std::shared_ptr<TestProtection> m_protection;

    // Periods that keep a part quiet for the whole of a case.
    static constexpr Ms kNever = std::chrono::hours(1);

    // Builds a fresh service, host and actions for one case. With the default periods of an hour
    // neither the watchdog nor the diagnostic probe ticks, so a case turns on only the timer it
    // studies, as make(30ms) does for the watchdog alone.
    void make(Ms watchdog = kNever, Ms diagnostic = kNever) {
        // The old actions go first; otherwise the two assignments below would destroy the service
        // and the host while the actions still refer to them.
        m_cast.reset();
        m_service = std::make_unique<FakePlayerCastService>();
        m_host = std::make_unique<FakePlayerHost>();
        m_host->currentItem.id = 7;
        m_host->currentItem.contentType = QStringLiteral("movie");
        m_host->currentItem.title = QStringLiteral("Filme Demo");
        m_host->currentItem.posterUrl = QStringLiteral("https://img.example/poster.jpg");
        m_host->currentItem.backdropUrl = QStringLiteral("https://img.example/backdrop.jpg");
        m_host->currentSource.id = 70;
        m_host->currentSource.streamUrl = QStringLiteral("http://127.0.0.1:9/movie/u/p/70.mp4");
        // Ninety minutes: 5,400 seconds.
        m_host->setDuration(5'400'000ms);
        m_cast = std::make_unique<PlayerCastActions>(*m_host, *m_service,
                                                     PlayerCastTiming{20ms, watchdog, diagnostic});
        // Puts the three receivers in the list without a scan, since a start is refused for an id
        // that is not listed. Scan cases also use this list as the old content that an answer must
        // replace.
        setDevices({m_cozinha, m_quarto, m_sala});
    }
    PlayerSessionController& ui() { return m_host->controller; }
    void setDevices(const QList<CastDeviceModel>& devices) {
        ui().update([devices](PlayerSessionController& c) { c.setCastDevices(devices); });
    }
    QString activeId() const { return m_host->controller.activeCastDeviceId(); }

    // A whole successful start on the receiver.
    void castTo(const CastDeviceModel& device) {
        // Counted from the present number, so the helper also works in a case that has started a
        // cast before. A failed check here leaves only this helper, as Qt Test macros return from
        // the function they stand in; the calling case runs on.
        const int before = m_service->count(Kind::start);
        m_cast->startCastNow(device.id);
        QCOMPARE(m_service->count(Kind::start), before + 1);
        m_service->pending(Kind::start)->succeed();
        // The receiver becomes the active one only after the local pause has been awaited, so this
        // has to wait on the event loop.
        QTRY_COMPARE(activeId(), device.id);
    }

    // The cast ended as lost: nothing is cast any more and the service was not told.
    void verifyLost() {
        // Shared by the loss through a status and the loss through missed checks. It expects no
        // disconnect request in the whole case, so it does not fit one in which the user
        // disconnected. The status subscription differs between the two paths and is left to the
        // caller.
        QVERIFY(!ui().casting());
        QVERIFY(!ui().connectingCastDeviceId());
        QVERIFY(!ui().disconnectingCastDeviceId());
        QVERIFY(!ui().castDiagnostic());
        QCOMPARE(m_host->lastOsd(), kLost);
        QCOMPARE(m_host->lastIcon(), QStringLiteral("cast"));
        QVERIFY(!m_host->castKeptAwake());
        QCOMPARE(m_service->count(Kind::disconnect), 0);
        QCOMPARE(m_host->plays, 0);  // local playback stays paused
        QVERIFY(!m_cast->watchdogRunning());
        QVERIFY(!m_cast->diagnosticProbeRunning());
        // The count goes back to zero even when two misses were what ended the cast, so the next
        // cast starts with a full allowance.
        QCOMPARE(ui().castWatchdogFailures(), 0);
    }

private Q_SLOTS:
    void initTestCase() {
        // Points the session bus at a socket that does not exist, so desktop services cannot reach
        // the bus of the user running the tests. It has to be set before anything connects.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
        m_dirs = std::make_unique<TempUserDirs>();
        m_gateway = std::make_unique<FakeGateway>();
        // The hosted cases stream their film and HLS episode from the gateway. If the variable is
        // unset this is an empty path.
        m_gateway->gateway().setMediaRoot(qEnvironmentVariable("CORVANE_TEST_MEDIA"));
        m_gateway->useAsGateway();
        m_protection = std::make_shared<TestProtection>();
        // The session service is one instance for the whole process, so its storage is replaced
        // before any case saves a session. The temporary user directories already exist by then.
        SessaoService::instance().useStorage(SessionStorageService(m_protection));
    }
    void cleanup() {
        // Qt Test runs this after every data row, also after a failed check has left a case early.
        // The actions go first because they refer to the other two.
        m_cast.reset();
        m_host.reset();
        m_service.reset();
    }

    // ---- the panel and the scan ----

    void openPanel_data() {
        QTest::addColumn<bool>("casting");
        QTest::addColumn<bool>("closedMeanwhile");
        QTest::addColumn<bool>("scans");
        QTest::newRow("not casting: scans after the delay") << false << false << true;
        QTest::newRow("casting: no scan") << true << false << false;
        QTest::newRow("panel closed before the delay: no scan") << false << true << false;
    }
    void openPanel() {
        QFETCH(bool, casting);
        QFETCH(bool, closedMeanwhile);
        QFETCH(bool, scans);
        make();
        if (casting) {
            // Sets the active receiver straight on the controller, with no start and no session in
            // the service. That is enough here, because the scan is held back by the controller's
            // state.
            ui().update([this](PlayerSessionController& c) { c.setActiveCastDevice(m_sala); });
        }
        // Hides the controls first, so that finding them visible below proves that opening the
        // panel brought them back.
        ui().update([](PlayerSessionController& c) { c.setControlsVisible(false); });
        auto opened = start(m_cast->openCastPanel());
        QCOMPARE(ui().panel(), PlayerPanel::Cast);
        QVERIFY(ui().controlsVisible());
        QVERIFY(!ui().castScanning());  // nothing before the delay
        if (closedMeanwhile) {
            // Runs before the event loop gets a turn, so the panel is already closed when the
            // delay ends. The scan must look at the panel again at that point instead of relying
            // on what held when it was asked for.
            ui().update([](PlayerSessionController& c) { c.setPanel(PlayerPanel::None); });
        }
        if (!scans) {
            // Skipping the scan is a normal end: the task succeeds without a discover request.
            QTRY_VERIFY(opened.succeeded());
            QCOMPARE(m_service->count(Kind::discover), 0);
            QVERIFY(!ui().castScanning());
            return;
        }
        QTRY_COMPARE(m_service->count(Kind::discover), 1);
        QVERIFY(ui().castScanning());
        QVERIFY(!opened.done());  // the panel waits for its scan
        m_service->pending(Kind::discover)->answerDevices({m_quarto, m_sala});
        QTRY_VERIFY(opened.succeeded());
        QVERIFY(!ui().castScanning());
        // The list held three receivers from make(); two now means the answer replaced it and was
        // not merged into it.
        QCOMPARE(ui().castDevices().size(), 2);
        QCOMPARE(ui().castDevices().at(0).id, m_quarto.id);
        QVERIFY(m_host->osd.isEmpty());
    }

    // A scan is not started during a scan or while casting; each scan replaces the list.
    void scanGuards() {
        make();
        auto first = start(m_cast->scanCast());
        QVERIFY(ui().castScanning());
        QCOMPARE(ui().panel(), PlayerPanel::Cast);
        QTRY_COMPARE(m_service->count(Kind::discover), 1);
        // The second call ends at once and sends nothing, so the count of discover requests is
        // still one after the first scan has finished.
        auto during = start(m_cast->scanCast());
        QVERIFY(during.succeeded());
        m_service->pending(Kind::discover)->answerDevices({m_quarto, m_sala});
        QTRY_VERIFY(first.succeeded());
        QCOMPARE(m_service->count(Kind::discover), 1);
        QCOMPARE(ui().castDevices().size(), 2);

        auto second = start(m_cast->scanCast());
        QTRY_COMPARE(m_service->count(Kind::discover), 2);
        m_service->pending(Kind::discover)->answerDevices({m_cozinha});
        QTRY_VERIFY(second.succeeded());
        QCOMPARE(ui().castDevices().size(), 1);
        QCOMPARE(ui().castDevices().first().id, m_cozinha.id);

        // Only this receiver can be cast to here, since the last scan left it alone in the list.
        castTo(m_cozinha);
        auto whileCasting = start(m_cast->scanCast());
        QVERIFY(whileCasting.succeeded());
        QVERIFY(!ui().castScanning());
        QCOMPARE(m_service->count(Kind::discover), 2);
    }

    void emptyScan() {
        make();
        auto scan = start(m_cast->scanCast());
        QTRY_VERIFY(m_service->pending(Kind::discover));
        m_service->pending(Kind::discover)->answerDevices({});
        QTRY_VERIFY(scan.succeeded());
        // An empty answer is still an answer: the three receivers from make() are removed, and the
        // user gets a message that a successful scan does not show.
        QVERIFY(ui().castDevices().isEmpty());
        QVERIFY(!ui().castScanning());
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Nenhum dispositivo encontrado"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("cast_connected"));
    }

    // The screen goes during a scan: its answer changes nothing.
    void scanEndsAfterTheScreen() {
        make();
        auto scan = start(m_cast->scanCast());
        QTRY_VERIFY(m_service->pending(Kind::discover));
        // Marks the screen as gone while the discover call is still held. The scan resumes, sees
        // this and ends normally: the three receivers stay and no "none found" message appears.
        m_host->active = false;
        m_service->pending(Kind::discover)->answerDevices({});
        QTRY_VERIFY(scan.succeeded());
        QCOMPARE(ui().castDevices().size(), 3);
        QVERIFY(m_host->osd.isEmpty());
    }

    // ---- starting ----

    void startGuards_data() {
        QTest::addColumn<QString>("connecting");
        QTest::addColumn<QString>("disconnecting");
        QTest::addColumn<bool>("salaActive");
        QTest::addColumn<QString>("target");
        QTest::newRow("a connection under way")
            << "uuid:quarto" << QString() << false << "uuid:sala";
        // While a disconnect runs its receiver is still the active one, so this row sets both and
        // aims at a different receiver. The refusal then cannot come from the rule against casting
        // twice to the same one.
        QTest::newRow("a disconnection under way")
            << QString() << "uuid:sala" << true << "uuid:quarto";
        QTest::newRow("the receiver cast to") << QString() << QString() << true << "uuid:sala";
        QTest::newRow("a receiver the scan did not find")
            << QString() << QString() << false << "uuid:sotao";
    }
    void startGuards() {
        QFETCH(QString, connecting);
        QFETCH(QString, disconnecting);
        QFETCH(bool, salaActive);
        QFETCH(QString, target);
        make();
        ui().update([&](PlayerSessionController& c) {
            if (!connecting.isEmpty()) {
                c.setConnectingCastDeviceId(connecting);
            }
            if (!disconnecting.isEmpty()) {
                c.setDisconnectingCastDeviceId(disconnecting);
            }
            if (salaActive) {
                c.setActiveCastDevice(m_sala);
            }
        });
        m_cast->startCastNow(target);
        QCOMPARE(m_service->count(Kind::start), 0);
        // A refused start leaves the id of the connection under way as it was: "uuid:quarto" in
        // the first row, empty in the others.
        QCOMPARE(ui().connectingCastDeviceIdOrEmpty(), connecting);
        QVERIFY(m_host->castKeepAwake.isEmpty());
        QCOMPARE(m_host->pauses, 0);
    }

    void startOrder_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("poster");
        QTest::addColumn<bool>("backdrop");
        QTest::addColumn<qint64>("sentMs");
        QTest::addColumn<QString>("picture");
        // The poster wins when both pictures exist and the backdrop is used only without one. The
        // position is passed on in full milliseconds: 12:30 is 750,000, and 61,500 is not cut to a
        // whole second.
        QTest::newRow("from the start, poster")
            << qint64(0) << true << true << qint64(0) << "https://img.example/poster.jpg";
        QTest::newRow("at 12:30, backdrop without a poster")
            << qint64(750'000) << false << true << qint64(750'000)
            << "https://img.example/backdrop.jpg";
        QTest::newRow("no picture")
            << qint64(61'500) << false << false << qint64(61'500) << QString();
    }
    void startOrder() {
        QFETCH(qint64, positionMs);
        QFETCH(bool, poster);
        QFETCH(bool, backdrop);
        QFETCH(qint64, sentMs);
        QFETCH(QString, picture);
        make();
        if (!poster) {
            m_host->currentItem.posterUrl.reset();
        }
        if (!backdrop) {
            // The poster is missing as an empty optional and the backdrop as an empty string. With
            // both gone the request must carry no picture value at all, so an empty string counts
            // as missing too.
            m_host->currentItem.backdropUrl = QString();
        }
        m_host->positionEvent(Ms(positionMs));
        // Keeps the local pause from finishing until releasePause(), which opens the moment
        // between the receiver's acceptance and the switch to the active cast for checking.
        m_host->holdPause = true;
        // At the pause the keep-awake flag is set and the receiver not yet the active one.
        bool awakeAtPause = false;
        // Both flags start with the opposite of the expected value, so the checks below also fail
        // if the pause callback never runs.
        bool activeAtPause = true;
        m_host->onPause = [&] {
            awakeAtPause = m_host->castKeptAwake();
            activeAtPause = ui().casting();
        };

        m_cast->startCastNow(m_quarto.id);
        QCOMPARE(ui().connectingCastDeviceIdOrEmpty(), m_quarto.id);
        HeldCastCall* start = m_service->pending(Kind::start);
        QVERIFY(start);
        QCOMPARE(start->device.id, m_quarto.id);
        QCOMPARE(start->streamUrl, m_host->currentSource.streamUrl);
        QCOMPARE(start->title, QStringLiteral("Filme Demo"));
        QCOMPARE(start->startPosition, Ms(sentMs));
        QCOMPARE(start->posterUrl.value_or(QString()), picture);
        QCOMPARE(start->posterUrl.has_value(), !picture.isEmpty());
        // Nothing changes on the local side until the receiver has accepted. That is why a failed
        // start can leave local playback running, as startFailure checks through the count of
        // pauses.
        QVERIFY(m_host->castKeepAwake.isEmpty());
        QCOMPARE(m_host->pauses, 0);

        start->succeed();
        QTRY_COMPARE(m_host->pauses, 1);
        QVERIFY(awakeAtPause);
        QVERIFY(!activeAtPause);
        QVERIFY(!ui().casting());  // the pause is awaited first
        QCOMPARE(ui().connectingCastDeviceIdOrEmpty(), m_quarto.id);
        m_host->releasePause();
        QTRY_COMPARE(activeId(), m_quarto.id);
        QVERIFY(!ui().connectingCastDeviceId());
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Transmitindo em Quarto"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("cast_connected"));
        // The whole history is compared, not just the last value: keep-awake was switched on once
        // and not toggled on the way.
        QCOMPARE(m_host->castKeepAwake, QList<bool>{true});
        QVERIFY(m_cast->watchdogRunning());
        QVERIFY(m_cast->diagnosticProbeRunning());
        QVERIFY(m_cast->hasStatusSubscription());
        QCOMPARE(m_service->liveStreams(m_quarto.id), 1);
        QVERIFY(!ui().castDiagnostic());
    }

    void startFailure_data() {
        QTest::addColumn<bool>("previous");
        QTest::newRow("first start") << false;
        QTest::newRow("switching from a cast") << true;
    }
    void startFailure() {
        QFETCH(bool, previous);
        make(30ms);
        if (previous) {
            castTo(m_sala);
            QTRY_VERIFY(m_service->pending(Kind::alive));
            // Answers every check already in flight as alive, so the previous cast enters the
            // failed start with no old check waiting to be answered.
            while (HeldCastCall* check = m_service->pending(Kind::alive)) {
                check->answerAlive(true);
            }
        }
        const int pausesBefore = m_host->pauses;
        m_cast->startCastNow(m_quarto.id);
        // The service's error text reaches the user as it is, behind the prefix "Falha no cast: ".
        m_service->pending(Kind::start)->fail(QStringLiteral("Tempo esgotado ao conectar"));
        QTRY_VERIFY(!ui().connectingCastDeviceId());
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Falha no cast: Tempo esgotado ao conectar"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("error_outline"));
        QVERIFY(!m_host->castKeptAwake());
        QCOMPARE(m_host->pauses, pausesBefore);
        // After a failed switch the old receiver is still named as active although keep-awake is
        // already off. Only the two missed checks below bring the state back into line.
        QCOMPARE(activeId(), previous ? m_sala.id : QString());
        if (!previous) {
            QVERIFY(!m_cast->watchdogRunning());
            return;
        }
        // The previous receiver's session went with the attempt: the watchdog ends its cast.
        QVERIFY(m_cast->watchdogRunning());
        for (int miss = 0; miss < 2; ++miss) {
            QTRY_VERIFY(m_service->pending(Kind::alive));
            m_service->pending(Kind::alive)->answerAlive(false);
        }
        QTRY_VERIFY(!ui().casting());
        verifyLost();
    }

    // ---- readings ----

    void firstReadingAtFirstTick() {
        make(kNever, 40ms);
        castTo(m_sala);
        // Starting a cast does not ask for a reading by itself; the first request comes with the
        // first tick of the probe, here after 40 ms. Until it is answered the timeline keeps the
        // local position.
        QCOMPARE(m_service->count(Kind::reading), 0);
        QVERIFY(!ui().castDiagnostic());
        const Ms localPosition = ui().position();
        QTRY_VERIFY(m_service->pending(Kind::reading));
        QVERIFY(!ui().castDiagnostic());
        QCOMPARE(ui().position(), localPosition);
        m_service->pending(Kind::reading)->answerReading(castReading(95, 1800));
        QTRY_VERIFY(ui().castDiagnostic());
        QCOMPARE(ui().position(), 95'000ms);
        QCOMPARE(ui().duration(), 1'800'000ms);
        QCOMPARE(ui().castDiagnostic()->state, QStringLiteral("PLAYING"));
        // A reading without a timeline leaves the player's as it was.
        QTRY_VERIFY(m_service->pending(Kind::reading));
        // Without position and duration only the diagnostic changes: its state text is replaced
        // while the timeline stays at 95 of 1,800 seconds.
        m_service->pending(Kind::reading)
            ->answerReading(
                castReading(std::nullopt, std::nullopt, QStringLiteral("falha na leitura")));
        QTRY_COMPARE(ui().castDiagnostic()->state, QStringLiteral("falha na leitura"));
        QCOMPARE(ui().position(), 95'000ms);
        QCOMPARE(ui().duration(), 1'800'000ms);
        QVERIFY(m_host->seeks.isEmpty());  // the timeline follows; nothing is sought
    }

    // A slow reading that lands after a later one does not move the timeline back.
    void olderReadingDropped() {
        make(kNever, 30ms);
        castTo(m_sala);
        // The probe asks again at each tick without waiting for the previous answer, so several
        // readings can be in flight and land out of order.
        QTRY_VERIFY(m_service->pendingCount(Kind::reading) >= 2);
        m_cast->cancelTimers();  // no more readings: those in flight are the whole case
        const QList<HeldCastCall*> readings = m_service->calls(Kind::reading);
        readings.at(1)->answerReading(castReading(200, 1800));
        QTRY_COMPARE(ui().position(), 200'000ms);
        // The earlier request answers last, with 185 of 1,790 seconds. It is dropped as a whole:
        // position, duration and diagnostic all keep the values of the later request.
        readings.at(0)->answerReading(castReading(185, 1790));
        QCOMPARE(ui().position(), 200'000ms);
        QCOMPARE(ui().duration(), 1'800'000ms);
        QCOMPARE(ui().castDiagnostic()->position, std::optional<Ms>(200'000ms));
        // One asked for afterwards still lands.
        auto last = start(m_cast->captureLatestCastPosition(m_sala));
        // The direct capture still works with the timers cancelled. Its request is newer than the
        // one that gave 200 seconds, so 215 is accepted.
        m_service->calls(Kind::reading).last()->answerReading(castReading(215, 1800));
        QTRY_VERIFY(last.succeeded());
        QCOMPARE(ui().position(), 215'000ms);
    }

    // A reading for a cast that ended meanwhile is dropped.
    void readingAfterTheCastEnded() {
        make(kNever, 30ms);
        castTo(m_sala);
        QTRY_VERIFY(m_service->pending(Kind::reading));
        // Ends the cast while the reading is still held; its 300 seconds must then reach neither
        // the diagnostic nor the timeline.
        m_service->sendStatus(m_sala.id, CastSessionStatus::disconnected);
        QTRY_VERIFY(!ui().casting());
        m_service->pending(Kind::reading)->answerReading(castReading(300, 1800));
        QVERIFY(!ui().castDiagnostic());
        QVERIFY(ui().position() != 300'000ms);
    }

    // The receiver's readings set the timeline's length (a renderer may report its own,
    // longer one); once the cast has ended, however it ends, the length is the local
    // stream's again, so the local end brings its prompts and close.
    void localLengthAfterTheCast_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("user disconnect") << QStringLiteral("disconnect");
        QTest::newRow("session disconnected") << QStringLiteral("status");
        QTest::newRow("watchdog") << QStringLiteral("watchdog");
    }
    void localLengthAfterTheCast() {
        QFETCH(QString, end);
        // The watchdog runs only in the row that ends through it, so the other two rows can end
        // only by the route they name.
        make(end == QLatin1String("watchdog") ? 30ms : kNever, 30ms);
        m_host->setDuration(180'000ms);
        m_host->positionEvent(40'000ms);
        castTo(m_sala);
        QTRY_VERIFY(m_service->pending(Kind::reading));
        // Stops new readings first, so the loop below can answer all that are held and then
        // finish.
        m_cast->stopCastDiagnosticProbe(false);
        while (HeldCastCall* reading = m_service->pending(Kind::reading)) {
            reading->answerReading(castReading(136, 2700));
        }
        QTRY_COMPARE(ui().duration(), 2'700'000ms);
        QCOMPARE(ui().position(), 136'000ms);

        if (end == QLatin1String("disconnect")) {
            // The cast ends only once the service has answered the disconnect, so the request is
            // answered right away.
            m_cast->disconnectCastNow();
            m_service->pending(Kind::disconnect)->succeed();
        } else if (end == QLatin1String("status")) {
            m_service->sendStatus(m_sala.id, CastSessionStatus::disconnected);
        } else {
            for (int miss = 0; miss < 2; ++miss) {
                QTRY_VERIFY(m_service->pending(Kind::alive));
                m_service->pending(Kind::alive)->answerAlive(false);
            }
        }
        QTRY_VERIFY(!ui().casting());
        // Back from the receiver's 2,700 seconds to the local 180. With the longer value kept, the
        // local stream would stop 42 minutes before the end shown on the timeline.
        QCOMPARE(ui().duration(), 180'000ms);
    }

    // The whole screen casting an HLS episode to a DLNA renderer (the real cast service and
    // DLNA session, the fake renderer, a headless engine): the timeline follows the
    // renderer's clock, its length is the renderer's while casting and the local stream's
    // once the cast has ended.
    void dlnaCastOfAnHlsEpisode() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.2"));
        PlayerCastConfig config;
        // With no discovery providers nothing is looked for on the network. The receiver is built
        // by hand below, with the fake renderer's control address in its metadata, and put in the
        // list directly.
        config.providers = [] {
            return std::vector<std::unique_ptr<cast::CastDiscoveryProvider>>{};
        };
        // Polls the renderer more often than the probe takes a reading, every 50 ms against 150,
        // so each reading finds a recent clock.
        config.dlnaSession.playingPoll = 50ms;
        PlayerCastService service(config);
        cast::CastReceiverDevice record =
            castDevice(QStringLiteral("uuid:lg"), QStringLiteral("Sala LG"));
        record.metadata.set(QStringLiteral("avTransportControlUrl"), renderer.controlUrl());
        const CastDeviceModel lg = CastDeviceModel::fromDevice(record);

        PlayerViewTiming timing;
        timing.castWatchdog = kNever;
        timing.castDiagnostic = 150ms;
        HostedPlayer player(service, timing, 9, QStringLiteral("series"),
                            QStringLiteral("Serie Demo"),
                            m_gateway->baseUrl() + "/media/hls/index.m3u8");
        std::unique_ptr<PlayerViewState>& state = player.state;
        state->start();
        PlayerSessionController* ui = state->controller();
        QTRY_VERIFY(ui->playing());
        // The local stream lasts between 15 and 21 seconds, far from the renderer's 45 minutes, so
        // it is plain at each step whose length the timeline shows.
        QTRY_VERIFY(ui->duration() > 15s);
        const Ms local = ui->duration();
        QVERIFY(local <= 21s);
        // Lets local playback move away from zero, so the position read after the switch shows
        // whether the cast took over from there or began again.
        QTRY_VERIFY(ui->position() >= 2s);

        state->updatePlayerUi([lg](PlayerSessionController& c) { c.setCastDevices({lg}); });
        state->cast()->startCastNow(lg.id);
        QTRY_COMPARE(ui->activeCastDeviceId(), lg.id);
        QTRY_VERIFY(!ui->playing());
        QTRY_VERIFY(ui->castDiagnostic());
        QCOMPARE(ui->duration(), 2'700'000ms);  // the renderer's "0:45:00"
        const Ms start = ui->position();
        QVERIFY(start >= 2s);
        // The local engine is paused by now, so this advance of two seconds can only come from the
        // renderer's clock.
        QTRY_VERIFY(ui->position() >= start + 2s);
        state->cast()->disconnectCastNow();
        QTRY_VERIFY(!ui->casting());
        // The engine's own length (HLS may refine it by a few milliseconds while it plays).
        QCOMPARE(ui->duration().count(), std::llround(state->engine()->duration() * 1000.0));
        QVERIFY(qAbs((ui->duration() - local).count()) < 500);
        state->dispose();
    }

    // ---- losing the receiver ----

    void lossByStatus() {
        // Both timers are quiet, so only the status stream can end this cast. Buffering, paused
        // and idle must not; disconnected does.
        make(kNever, kNever);
        castTo(m_sala);
        for (CastSessionStatus s :
             {CastSessionStatus::buffering, CastSessionStatus::paused, CastSessionStatus::idle}) {
            m_service->sendStatus(m_sala.id, s);
        }
        QCOMPARE(activeId(), m_sala.id);
        m_service->sendStatus(m_sala.id, CastSessionStatus::disconnected);
        // Checked without waiting: the loss has been dealt with by the time sendStatus() returns.
        verifyLost();
        QVERIFY(m_cast->hasStatusSubscription());  // kept until the next bind
        // A second report of the gone session changes nothing more.
        const qsizetype messages = m_host->osd.size();
        m_service->sendStatus(m_sala.id, CastSessionStatus::disconnected);
        QCOMPARE(m_host->osd.size(), messages);
    }

    void watchdog_data() {
        // The last column is the count of misses left after the answers. An answer resets it:
        // miss, answer, miss counts 1, 0, 1 and the cast goes on, while answer, miss, miss counts
        // 0, 1, 2, ends the cast and clears the count.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("failures");
        QTest::newRow("two misses in a row") << QList<bool>{false, false} << true << 0;
        QTest::newRow("a miss, an answer, a miss") << QList<bool>{false, true, false} << false << 1;
        QTest::newRow("an answer, then two misses") << QList<bool>{true, false, false} << true << 0;
    }
    void watchdog() {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, lost);
        QFETCH(int, failures);
        make(30ms, kNever);
        castTo(m_sala);
        for (bool answer : answers) {
            QTRY_VERIFY(m_service->pending(Kind::alive));
            HeldCastCall* check = m_service->pending(Kind::alive);
            QCOMPARE(check->device.id, m_sala.id);
            check->answerAlive(answer);
        }
        if (!lost) {
            QCOMPARE(activeId(), m_sala.id);
            QCOMPARE(ui().castWatchdogFailures(), failures);
            QVERIFY(m_host->castKeptAwake());
            return;
        }
        QTRY_VERIFY(!ui().casting());
        verifyLost();
        // Unlike a loss reported by status, which keeps its subscription until the next bind, a
        // loss found by the watchdog drops it at once.
        QVERIFY(!m_cast->hasStatusSubscription());
        QCOMPARE(m_service->liveStreams(m_sala.id), 0);
    }

    // ---- switching receivers ----

    // The library drops the old session when it connects the new one: neither its
    // disconnected nor missed checks end the cast mid-start, so no second start can begin.
    void switchReceiver() {
        make(30ms, kNever);
        castTo(m_sala);
        // Two checks in flight when the start begins, both to be missed during it.
        QTRY_VERIFY(m_service->pendingCount(Kind::alive) >= 2);
        m_cast->startCastNow(m_quarto.id);
        QCOMPARE(m_service->liveStreams(m_sala.id), 1);  // the old one reported its end
        QCOMPARE(activeId(), m_sala.id);
        // At least two misses arrive here, enough to end a cast at any other time. They are
        // ignored while a connection is under way.
        while (HeldCastCall* check = m_service->pending(Kind::alive)) {
            check->answerAlive(false);
        }
        QCOMPARE(activeId(), m_sala.id);
        QCOMPARE(ui().connectingCastDeviceIdOrEmpty(), m_quarto.id);
        QVERIFY(!m_host->osd.contains({kLost, QStringLiteral("cast")}));
        QVERIFY(m_host->castKeptAwake());
        // A third receiver is refused while the second is connecting: the count stays at two, one
        // start for each of the first two.
        m_cast->startCastNow(m_cozinha.id);
        QCOMPARE(m_service->count(Kind::start), 2);

        m_service->pending(Kind::start)->succeed();
        QTRY_COMPARE(activeId(), m_quarto.id);
        QVERIFY(!ui().connectingCastDeviceId());
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Transmitindo em Quarto"));
        // The status subscription moves with the cast: none is left on the old receiver and there
        // is exactly one on the new.
        QCOMPARE(m_service->liveStreams(m_sala.id), 0);
        QCOMPARE(m_service->liveStreams(m_quarto.id), 1);
        QCOMPARE(m_service->count(Kind::start), 2);
        QCOMPARE(m_service->count(Kind::disconnect), 0);
        // The watchdog follows the new receiver.
        QTRY_VERIFY(m_service->pending(Kind::alive));
        // The old receiver's checks were all answered above, so a check held now shows which
        // receiver the watchdog follows.
        QCOMPARE(m_service->pending(Kind::alive)->device.id, m_quarto.id);
        // A late word of the old session is not this cast's.
        m_service->sendStatus(m_sala.id, CastSessionStatus::disconnected);
        QCOMPARE(activeId(), m_quarto.id);
        QVERIFY(!m_host->osd.contains({kLost, QStringLiteral("cast")}));
    }

    // ---- the user's disconnect ----

    void userDisconnect() {
        make(30ms, kNever);
        castTo(m_sala);
        QTRY_VERIFY(m_service->pendingCount(Kind::alive) >= 2);
        m_cast->disconnectCastNow();
        QCOMPARE(m_service->count(Kind::disconnect), 1);
        QCOMPARE(ui().disconnectingCastDeviceIdOrEmpty(), m_sala.id);
        // The receiver stays active until the service confirms the disconnect; meanwhile it is
        // marked as both active and disconnecting.
        QCOMPARE(activeId(), m_sala.id);
        // The session's own disconnected and the checks it misses while it ends are not a
        // loss.
        while (HeldCastCall* check = m_service->pending(Kind::alive)) {
            check->answerAlive(false);
        }
        QVERIFY(!m_host->osd.contains({kLost, QStringLiteral("cast")}));
        QCOMPARE(ui().disconnectingCastDeviceIdOrEmpty(), m_sala.id);
        // Busy: neither a second disconnect nor a start.
        m_cast->disconnectCastNow();
        m_cast->startCastNow(m_quarto.id);
        QCOMPARE(m_service->count(Kind::disconnect), 1);
        QCOMPARE(m_service->count(Kind::start), 1);

        m_service->pending(Kind::disconnect)->succeed();
        QTRY_VERIFY(!ui().casting());
        QVERIFY(!ui().disconnectingCastDeviceId());
        QVERIFY(!ui().connectingCastDeviceId());
        QVERIFY(!ui().castDiagnostic());
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Cast desconectado"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("cast"));
        QVERIFY(!m_host->castKeptAwake());
        QVERIFY(!m_cast->watchdogRunning());
        QVERIFY(!m_cast->diagnosticProbeRunning());
        QVERIFY(!m_cast->hasStatusSubscription());
        // Ending the cast does not resume local playback; the player stays paused until the user
        // plays again.
        QCOMPARE(m_host->plays, 0);
        QVERIFY(!ui().playing());
        // Nothing is cast: a disconnect does nothing.
        m_cast->disconnectCastNow();
        QCOMPARE(m_service->count(Kind::disconnect), 1);
    }

    void disposeDuringDisconnect() {
        make(30ms, 30ms);
        castTo(m_sala);
        auto disconnect = start(m_cast->disconnectCast());
        // Taken after the disconnect has begun, so anything its first part did is already included
        // and only later changes would show.
        const qsizetype messages = m_host->osd.size();
        const QList<bool> awake = m_host->castKeepAwake;
        // Follows by hand the order in which the screen is taken down: timers, then the
        // subscription, then the host marked as gone, all with the disconnect still held.
        m_cast->cancelTimers();
        m_cast->cancelStatusSubscription();
        m_host->active = false;
        QVERIFY(!m_cast->watchdogRunning());
        QVERIFY(!m_cast->diagnosticProbeRunning());
        // The task resumes and succeeds, but finds the screen gone. It leaves both receiver ids as
        // they were and touches neither messages nor keep-awake.
        m_service->pending(Kind::disconnect)->succeed();
        QTRY_VERIFY(disconnect.succeeded());
        QCOMPARE(activeId(), m_sala.id);
        QCOMPARE(ui().disconnectingCastDeviceIdOrEmpty(), m_sala.id);
        QCOMPARE(m_host->osd.size(), messages);
        QCOMPARE(m_host->castKeepAwake, awake);
        // The disposed actions start nothing more.
        m_cast->startCastWatchdog(m_sala);
        m_cast->startCastDiagnosticProbe(m_sala);
        QVERIFY(!m_cast->watchdogRunning());
        QVERIFY(!m_cast->diagnosticProbeRunning());
    }

    // ---- closing the real screen while casting ----

    void closeWhileCasting() {
        AuthSessionModel session;
        session.accessToken = m_gateway->demoToken();
        session.sessionKind = QString::fromLatin1(AuthSessionModel::kSubscriber);
        ProfileModel profile;
        profile.id = m_gateway->demoProfileId();
        session.profiles = {profile};
        session.selectedProfile = profile;
        // Stores a subscriber session with a selected profile before the screen is built, so the
        // screen runs signed in. The log is cleared afterwards so that the counts below start from
        // zero.
        runTask(SessaoService::instance().save(session));
        m_gateway->clearLog();

        FakePlayerCastService service;
        PlayerViewTiming timing;
        timing.castWatchdog = 40ms;
        // With the periodic readings off, the reading held after closePlayer() can only be the one
        // that the close itself asked for.
        timing.castDiagnostic = kNever;
        HostedPlayer player(service, timing, 7, QStringLiteral("movie"),
                            QStringLiteral("Filme Demo"),
                            m_gateway->baseUrl() + "/media/movie.mp4");
        std::unique_ptr<PlayerViewState>& state = player.state;
        KeepAwakeState& keepAwake = player.keepAwake;
        QVERIFY(state->cast());
        state->start();
        PlayerSessionController* ui = state->controller();
        QTRY_VERIFY(ui->playing());

        state->updatePlayerUi([this](PlayerSessionController& c) { c.setCastDevices({m_sala}); });
        state->cast()->startCastNow(m_sala.id);
        QCOMPARE(service.pending(Kind::start)->title, QStringLiteral("Filme Demo"));
        service.pending(Kind::start)->succeed();
        QTRY_COMPARE(ui->activeCastDeviceId(), m_sala.id);
        QVERIFY(keepAwake.castActive());
        QTRY_VERIFY(!ui->playing());  // the local engine paused
        QTRY_VERIFY(service.pending(Kind::alive));

        QSignalSpy closed(state.get(), &PlayerViewState::closed);
        state->closePlayer();
        QVERIFY(closed.isEmpty());  // the last reading first
        HeldCastCall* last = service.pending(Kind::reading);
        QVERIFY(last);
        QCOMPARE(last->device.id, m_sala.id);
        QCOMPARE(m_gateway->count(kSave), 0);
        // The receiver is at 754 of 1,800 seconds while the local engine has played only briefly.
        // The same two numbers in the save request below prove that the receiver's position was
        // stored, not the local one.
        last->answerReading(castReading(754, 1800));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!playerResultFrom(closed.first().first()).progress);
        // The disconnect has been sent but not answered, yet the screen has already reported that
        // it closed: closing waits for the last reading, not for the receiver to let go.
        QCOMPARE(service.count(Kind::disconnect), 1);
        QCOMPARE(ui->disconnectingCastDeviceIdOrEmpty(), m_sala.id);
        QTRY_COMPARE(m_gateway->count(kSave), 1);
        const LoggedRequest save = m_gateway->requests(kSave).first();
        QCOMPARE(qint64(save.json.value("position_seconds", 0)), qint64(754));
        QCOMPARE(qint64(save.json.value("duration_seconds", 0)), qint64(1800));

        // The screen goes while the disconnect is under way, in its order: timers and the
        // status subscription first, then keep-awake, then the service.
        bool timersAtDispose = true;
        // This and the two flags beside it start with values the checks reject, so the case fails
        // if the dispose callback never runs. The callback records the state at the moment the
        // service is disposed, which shows what was taken down before it.
        int streamsAtDispose = -1;
        bool awakeAtDispose = true;
        service.onDispose = [&] {
            timersAtDispose =
                state->cast()->watchdogRunning() || state->cast()->diagnosticProbeRunning();
            streamsAtDispose = service.liveStreams(m_sala.id);
            awakeAtDispose = keepAwake.castActive();
        };
        state->dispose();
        QCOMPARE(service.disposals, 1);
        QVERIFY(!timersAtDispose);
        QCOMPARE(streamsAtDispose, 0);
        QVERIFY(!awakeAtDispose);
        QVERIFY(!keepAwake.castActive());
        // The held disconnect is answered only after dispose, while the screen object still
        // exists. Its late completion must not clear the active receiver or switch keep-awake on.
        service.pending(Kind::disconnect)->succeed();
        QCOMPARE(ui->activeCastDeviceId(), m_sala.id);  // nothing changes after dispose
        QVERIFY(!keepAwake.castActive());
        state.reset();
        // Clears the stored session, because the service is shared by the process and a later case
        // would otherwise begin signed in.
        runTask(SessaoService::instance().clear());
    }
};

// Provides main(), which creates the application object and runs the private slots. The moc file
// included after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestPlayerCastActions)
#include "tst_player_cast_actions.moc"
