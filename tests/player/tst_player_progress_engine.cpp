// Progress saving through the real player state and a headless engine playing loopback
// media: the tray's "Fechar" and closing the window wait for the last save, and a pending
// keyboard seek lands before the closing save.

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "fake_gateway.h"
#include "platform/keep_awake_backend.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "test_protection.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const QString kSave = QStringLiteral("player_playback_progress_salvar");

// Takes the place of the system's keep-awake call, so playing media in a test leaves the machine's
// sleep settings alone.
class SilentBackend final : public platform::KeepAwakeBackend {
public:
    void setExecutionState(quint32) override {}
};

}  // namespace

// Each case gets new keep-awake, tray and notification services from init, starts a real screen
// with makePlaying, waits until the engine has really moved, and then acts. What was saved is read
// from the gateway's log. A case finishes with endScreen, because destroying the screen sends one
// more save and the next init replaces the services the screen points to.
class TestPlayerProgressEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::shared_ptr<TestProtection> m_protection;
    // The screen receives this and the next two services as plain pointers, so they must live
    // longer than any screen made with them.
    std::unique_ptr<KeepAwakeState> m_keepAwake;
    std::unique_ptr<PlayerTray> m_tray;
    std::unique_ptr<NotificationSetupState> m_notifications;
    devgw::DemoCatalog m_catalog;
    CatalogItemModel m_item;
    CatalogSourceModel m_source;

    // Media and output are set before start. It returns while the media is still loading, so a
    // case has to wait for a position before it counts on playback.
    std::unique_ptr<PlayerViewState> makePlaying(PlayerViewTiming timing = {}) {
        PlayerViewServices s;
        s.keepAwake = m_keepAwake.get();
        s.tray = m_tray.get();
        s.notifications = m_notifications.get();
        auto state = std::make_unique<PlayerViewState>(s, timing);
        state->setVideoOutput(false);
        state->setMedia(m_item, m_source);
        state->start();
        return state;
    }
    // Ends a case's screen and waits for the last save its going sends, so that save lands
    // in this case's log and never in the next one's.
    void endScreen(std::unique_ptr<PlayerViewState>& state) {
        // Read before the screen goes, since its going is what sends the save waited for below.
        const int before = m_gateway->count(kSave);
        state.reset();
        // A request is counted when it arrives, not when it is answered, so this also works under
        // an override that never answers.
        QVERIFY(waitUntil([&] { return m_gateway->count(kSave) > before; }));
    }

private Q_SLOTS:
    void initTestCase() {
        // The path does not exist, so nothing here can reach the desktop's session bus. It is set
        // before any service that might connect is created.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
        // Without the media no case could get past its first wait; failing here skips them all
        // with a clear reason instead of a series of timeouts.
        QVERIFY2(!qEnvironmentVariable("CORVANE_TEST_MEDIA").isEmpty(),
                 "CORVANE_TEST_MEDIA not set");
        m_dirs = std::make_unique<TempUserDirs>();
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->gateway().setMediaRoot(qEnvironmentVariable("CORVANE_TEST_MEDIA"));
        m_gateway->useAsGateway();
        m_protection = std::make_shared<TestProtection>();
        SessaoService::instance().useStorage(SessionStorageService(m_protection));
        AuthSessionModel session;
        session.accessToken = m_gateway->demoToken();
        session.sessionKind = QString::fromLatin1(AuthSessionModel::kSubscriber);
        runTask(SessaoService::instance().save(session));

        // A demo movie of the gateway, its source playing the 20 s test movie.
        for (const devgw::DemoItem& item : m_catalog.items()) {
            if (item.type == QLatin1String("movie")) {
                m_item.id = item.id;
                m_item.title = item.title;
                m_item.contentType = item.type;
                break;
            }
        }
        // Takes the first source that belongs to the movie. The loop stops as soon as an id is
        // set.
        for (qint64 id = 1; id < 100000 && m_source.id == 0; ++id) {
            const devgw::DemoSource* s = m_catalog.source(id);
            if (s && s->itemId == m_item.id) {
                m_source.id = s->id;
                m_source.itemId = s->itemId;
            }
        }
        QVERIFY(m_source.id > 0);
        // The stream comes from the same loopback gateway, which serves it from the media root set
        // above.
        m_source.streamUrl = m_gateway->baseUrl() + QStringLiteral("/media/movie.mp4");
    }
    void init() {
        m_keepAwake =
            std::make_unique<KeepAwakeState>([] { return std::make_unique<SilentBackend>(); });
        // The 4000 ms are the longest the tray holds an exit for the last save. That is well above
        // the 400 ms delays used below, so in those cases the answer ends the wait.
        m_tray = std::make_unique<PlayerTray>(PlayerTrayTiming{4000ms}, [] { return false; });
        // No notification setup is supplied; the state has to cope with a null one.
        m_notifications = std::make_unique<NotificationSetupState>(
            [] { return std::unique_ptr<platform::NotificationSetup>(); });
        m_gateway->clearLog();
        m_gateway->clearOverrides();
    }

    void trayCloseWaitsForTheLastSave() {
        auto state = makePlaying();
        // Past one second, since a position under a second is not saved at all.
        QTRY_VERIFY(state->controller()->position() >= 1500ms);
        // A slow gateway: "Fechar" must still wait for the answer before the app ends.
        m_gateway->setOverride(kSave, Override::delayed(400));
        bool quit = false;
        // Stays -1 until the handler runs, so it also shows that the count was taken at the moment
        // of quitting.
        int savesAtQuit = -1;
        // Records the exit instead of ending the test application.
        m_tray->setQuitHandler([&] {
            quit = true;
            savesAtQuit = m_gateway->count(kSave);
        });
        QElapsedTimer clock;
        clock.start();
        m_tray->requestQuit();
        QVERIFY(waitUntil([&] { return quit; }));
        // The answer takes 400 ms; 350 leaves room for coarse timers while still ruling out an
        // exit that did not wait.
        QVERIFY2(clock.elapsed() >= 350, "the application ended before the save was answered");
        // Below the tray's own limit, so it was the answer that let the exit through.
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(savesAtQuit >= 1);
        const auto saves = m_gateway->requests(kSave);
        QVERIFY(qint64(saves.last().json.value("position_seconds", 0)) >= 1);
        QCOMPARE(qint64(saves.last().json.value("source_id", 0)), m_source.id);
        endScreen(state);
    }

    // Alt+F4, the taskbar and the window's own button all close the window: the close is held
    // until the last save has been answered, then goes through.
    void windowCloseWaitsForTheLastSave() {
        QQuickWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // From here on the tray decides whether a close of this window goes through.
        m_tray->quitOnClose(&window);
        auto state = makePlaying();
        QTRY_VERIFY(state->controller()->position() >= 1500ms);
        m_gateway->setOverride(kSave, Override::delayed(400));
        bool quit = false;
        int savesAtQuit = -1;
        m_tray->setQuitHandler([&] {
            quit = true;
            savesAtQuit = m_gateway->count(kSave);
        });
        QSignalSpy quitting(m_tray.get(), &PlayerTray::quitting);
        QElapsedTimer clock;
        clock.start();
        window.close();
        QVERIFY(window.isVisible());  // held while the save is on its way
        QVERIFY(!quit);
        QVERIFY(waitUntil([&] { return quit; }));
        QVERIFY2(clock.elapsed() >= 350, "the application ended before the save was answered");
        QCOMPARE(quitting.size(), 1);
        // The argument tells whether the time limit ended the wait: false here, because the save
        // was answered.
        QCOMPARE(quitting.first().first().toBool(), false);
        QVERIFY(savesAtQuit >= 1);
        QCOMPARE(qint64(m_gateway->requests(kSave).last().json.value("source_id", 0)), m_source.id);
        // With the hooks done the close is the application's own ending.
        window.close();
        // The first close was held back, so the window stayed visible until this second one.
        QVERIFY(!window.isVisible());
        endScreen(state);
    }

    // A gateway that never answers holds the close no longer than the bound.
    void windowCloseIsBoundedWhenTheSaveHangs() {
        // A tray with a short limit replaces the one from init. This must come before makePlaying,
        // which hands the screen a plain pointer to the tray.
        m_tray = std::make_unique<PlayerTray>(PlayerTrayTiming{600ms}, [] { return false; });
        QQuickWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_tray->quitOnClose(&window);
        auto state = makePlaying();
        QTRY_VERIFY(state->controller()->position() >= 1000ms);
        m_gateway->setOverride(kSave, Override::hanging());
        bool quit = false;
        m_tray->setQuitHandler([&] { quit = true; });
        QSignalSpy quitting(m_tray.get(), &PlayerTray::quitting);
        window.close();
        QVERIFY(!quit);
        QVERIFY(waitUntil([&] { return quit; }));
        QCOMPARE(quitting.size(), 1);
        QCOMPARE(quitting.first().first().toBool(), true);  // the bound ended the wait
        // The save was sent even though its answer never came.
        QVERIFY(m_gateway->count(kSave) >= 1);
        window.close();
        QVERIFY(!window.isVisible());
        endScreen(state);
    }

    // A seek still waiting in the queue must be carried out before closing, or the saved position
    // would be the one from before the key press.
    void pendingKeyboardSeekLandsBeforeTheClosingSave() {
        auto state = makePlaying();
        QTRY_VERIFY(state->controller()->position() >= 1000ms);
        // The duration must be known and leave room for the 10 s jump from a position early in the
        // film.
        QTRY_VERIFY(state->controller()->duration() >= 19s);
        const qint64 before = state->controller()->position().count() / 1000;
        state->input()->queueKeyboardSeek(10s);
        QVERIFY(state->input()->seekPending());
        QSignalSpy closed(state.get(), &PlayerViewState::closed);
        state->closePlayer();
        QVERIFY(closed.wait(kWaitMs));
        QVERIFY(!state->input()->seekPending());
        const PlayerResult result = playerResultFrom(closed.first().first());
        QVERIFY(result.progress);
        const auto saves = m_gateway->requests(kSave);
        QVERIFY(!saves.isEmpty());
        const qint64 saved = qint64(saves.last().json.value("position_seconds", 0));
        // Playback goes on between the reading and the close and may pass one more second. With 1
        // s before, both 11 and 12 are right.
        QVERIFY2(saved >= before + 10 && saved <= before + 11, qPrintable(QString::number(saved)));
        // Whoever opened the player is given the same position the gateway was.
        QCOMPARE(result.progress->positionSeconds, saved);
        endScreen(state);
    }

    // The screen's own progress timer saves while the media plays, with no pause between.
    void progressTimerSavesWhilePlaying() {
        PlayerViewTiming timing;
        // Short enough for several saves to fall within the 20 s film.
        timing.progressInterval = 300ms;
        auto state = makePlaying(timing);
        PlayerSessionController* ui = state->controller();
        QTRY_VERIFY(ui->playing() && ui->position() >= 1000ms);
        const int before = m_gateway->count(kSave);
        // A pause saves as well, so any stop during the wait is noted; otherwise the saves could
        // not be put down to the timer.
        bool stopped = false;
        auto watch = connect(ui, &PlayerSessionController::changed, this,
                             [&] { stopped |= !ui->playing(); });
        QTRY_VERIFY(m_gateway->count(kSave) >= before + 2);
        // The lambda writes to a local variable, and endScreen may stop playback, so the
        // connection ends here.
        disconnect(watch);
        QVERIFY2(!stopped, "a pause made the saves, not the timer");
        const auto saves = m_gateway->requests(kSave);
        // The log is zero-based, so the index equal to the earlier count is the first save made
        // after it.
        const qint64 first = qint64(saves.at(before).json.value("position_seconds", 0));
        const qint64 last = qint64(saves.last().json.value("position_seconds", 0));
        QVERIFY(first >= 1);
        // Saves 300 ms apart often fall in the same whole second, so equal positions are accepted.
        QVERIFY(last >= first);
        QCOMPARE(qint64(saves.last().json.value("source_id", 0)), m_source.id);
        endScreen(state);
    }

    void spacePausesAndThePauseSaves() {
        auto state = makePlaying();
        QTRY_VERIFY(state->controller()->ready());
        QTRY_VERIFY(state->controller()->playing());
        QTRY_VERIFY(state->controller()->position() >= 1500ms);
        // Returns whether the player took the key.
        QVERIFY(state->input()->handleKey(Qt::Key_Space, Qt::NoModifier, false));
        QTRY_VERIFY(!state->controller()->playing());
        QCOMPARE(state->controller()->osdTextOrEmpty(), QStringLiteral("Pausado"));
        // The pause saved once.
        QTRY_COMPARE(m_gateway->count(kSave), 1);
        endScreen(state);
    }
};

// These cases open real windows, so they need a full GUI application.
QTEST_MAIN(TestPlayerProgressEngine)
#include "tst_player_progress_engine.moc"
