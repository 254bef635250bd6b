// The player screen's state without its QML (engine headless: vo=null, ao=null), against
// media served on loopback: opening, resume, errors, closing, dispose and keep-awake.

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include <QCoroTask>
#include <QCoroTimer>

#include "fake_gateway.h"
#include "log_capture.h"
#include "platform/keep_awake_backend.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/player_ui_state_service.h"
#include "test_env.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

constexpr quint32 kLocal = 0x80000003u;
constexpr quint32 kNone = 0x80000000u;
constexpr quint32 kPulse = 0x00000003u;

class RecordingBackend final : public platform::KeepAwakeBackend {
public:
    explicit RecordingBackend(QList<quint32>* calls) : m_calls(calls) {}
    void setExecutionState(quint32 state) override { m_calls->append(state); }

private:
    QList<quint32>* m_calls;
};

MpvOptions headlessOptions() {
    return {{QStringLiteral("vo"), QStringLiteral("null")},
            {QStringLiteral("ao"), QStringLiteral("null")}};
}

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A loopback server that takes every connection and never answers: a stream stays loading.
class SilentServer {
public:
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_held << s;
            }
        });
    }
    bool listening() const { return m_server.isListening(); }
    bool connected() const { return !m_held.isEmpty(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_held;
};

CatalogItemModel title(const QString& type = QStringLiteral("movie")) {
    CatalogItemModel item;
    item.id = 7;
    item.contentType = type;
    item.title = QStringLiteral("Filme Demo");
    return item;
}

CatalogSourceModel sourceAt(const QString& url, std::optional<qint64> position = std::nullopt,
                            bool watched = false) {
    CatalogSourceModel source;
    source.id = 70;
    source.itemId = 7;
    source.streamUrl = url;
    source.positionSeconds = position;
    source.isWatched = watched;
    return source;
}

// A save that takes a while, as one over the network does.
class SlowSavingState : public PlayerViewState {
public:
    using PlayerViewState::PlayerViewState;
    int saves = 0;
    int savesDone = 0;

protected:
    QCoro::Task<std::optional<PlaybackProgressModel>> saveProgress() override {
        ++saves;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(200ms);
        co_await timer;
        PlaybackProgressModel progress;
        progress.positionSeconds = 42;
        ++savesDone;
        co_return progress;
    }
};

}  // namespace

class TestPlayerViewState : public QObject {
    Q_OBJECT

private:
    FakeGateway m_gateway;
    std::unique_ptr<TempUserDirs> m_dirs;
    QList<quint32> m_calls;
    std::unique_ptr<KeepAwakeState> m_keepAwake;
    std::unique_ptr<PlayerTray> m_tray;
    int m_notificationSetups = 0;
    std::unique_ptr<NotificationSetupState> m_notifications;

    QString media(const QString& file) const { return m_gateway.baseUrl() + "/media/" + file; }

    PlayerViewServices services() {
        PlayerViewServices s;
        s.keepAwake = m_keepAwake.get();
        s.tray = m_tray.get();
        s.notifications = m_notifications.get();
        return s;
    }

    template <typename State = PlayerViewState>
    std::unique_ptr<State> makeState(const CatalogItemModel& item,
                                     const CatalogSourceModel& source) {
        auto state = std::make_unique<State>(services(), PlayerViewTiming{});
        state->setVideoOutput(false);
        state->setMedia(item, source);
        return state;
    }

private Q_SLOTS:
    void initTestCase() {
        // Keep-awake and the tray must never reach the user's own session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
        QVERIFY2(!qEnvironmentVariable("CORVANE_TEST_MEDIA").isEmpty(),
                 "CORVANE_TEST_MEDIA not set");
        m_gateway.gateway().setMediaRoot(qEnvironmentVariable("CORVANE_TEST_MEDIA"));
        m_gateway.useAsGateway();
        m_dirs = std::make_unique<TempUserDirs>();
    }

    void init() {
        m_calls.clear();
        m_keepAwake = std::make_unique<KeepAwakeState>(
            [this] { return std::make_unique<RecordingBackend>(&m_calls); });
        m_tray = std::make_unique<PlayerTray>(PlayerTrayTiming{}, [] { return false; });
        m_notificationSetups = 0;
        m_notifications = std::make_unique<NotificationSetupState>([this] {
            ++m_notificationSetups;
            return std::unique_ptr<platform::NotificationSetup>();
        });
    }

    void format_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("59 s") << qint64(59'000) << "0:59";
        QTest::newRow("61 s") << qint64(61'000) << "1:01";
        QTest::newRow("under a second more") << qint64(61'999) << "1:01";
        QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
        QTest::newRow("1:02:05") << qint64(3'725'000) << "1:02:05";
        QTest::newRow("ten hours") << qint64(36'000'000) << "10:00:00";
    }
    void format() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlayerViewState::format(ms), text);
    }

    void displayTitle_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("season");
        QTest::addColumn<QVariant>("episode");
        QTest::addColumn<QVariant>("episodeTitle");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("code");
        QTest::newRow("series with code and title")
            << "series" << QVariant(1) << QVariant(2) << QVariant("  Pilot ") << "S01E02 - Pilot"
            << "S01E02";
        QTest::newRow("three-digit episode, no title")
            << "series" << QVariant(1) << QVariant(112) << QVariant() << "S01E112"
            << "S01E112";
        QTest::newRow("series, title only")
            << "series" << QVariant() << QVariant() << QVariant("Piloto") << "Piloto"
            << "";
        QTest::newRow("series without numbers or title")
            << "series" << QVariant() << QVariant() << QVariant() << "Filme Demo"
            << "";
        QTest::newRow("movie") << "movie" << QVariant() << QVariant() << QVariant() << "Filme Demo"
                               << "";
        QTest::newRow("movie with a source title kept as stored")
            << "movie" << QVariant() << QVariant() << QVariant(" Corte ") << " Corte "
            << "";
    }
    void displayTitle() {
        QFETCH(QString, type);
        QFETCH(QVariant, season);
        QFETCH(QVariant, episode);
        QFETCH(QVariant, episodeTitle);
        QFETCH(QString, expected);
        QFETCH(QString, code);
        CatalogSourceModel source = sourceAt(media("movie.mp4"));
        if (season.isValid())
            source.seasonNumber = season.toLongLong();
        if (episode.isValid())
            source.episodeNumber = episode.toLongLong();
        if (episodeTitle.isValid())
            source.episodeTitle = episodeTitle.toString();
        PlayerViewState state(services(), {});
        state.setMedia(title(type), source);
        QCOMPARE(state.displayTitle(), expected);
        QCOMPARE(state.episodeCodeText(), code);
    }

    void reachesPlaying_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << "movie.mp4";
        QTest::newRow("hls") << "hls/index.m3u8";
    }
    void reachesPlaying() {
        QFETCH(QString, file);
        auto state = makeState(title(), sourceAt(media(file)));
        PlayerSessionController* ui = state->controller();
        QVERIFY(ui->buffering());
        QVERIFY(!ui->ready());
        QVERIFY(state->isLive());  // nothing known of the duration yet
        QThread* uiThread = QThread::currentThread();
        bool offThread = false;
        connect(ui, &PlayerSessionController::changed, this,
                [&] { offThread |= QThread::currentThread() != uiThread; });
        state->start();
        QCOMPARE(state->rendererName(), QStringLiteral("libmpv/null"));
        // The cache settings hold from the engine's start, before anything was awaited: each
        // reads back as the value the screen sets, in libmpv's own form, taken from an engine
        // given that value directly.
        MpvEngine* engine = state->engine();
        QVERIFY(engine);
        MpvEngine reference(headlessOptions());
        MpvEngine untouched(headlessOptions());
        for (const auto& [name, value] : MpvEngine::playerCacheOptions()) {
            const QString now = engine->propertyString(name);
            QVERIFY(runTask(reference.setPropertyString(name, value)));
            const QString expected = reference.propertyString(name);
            QVERIFY2(!expected.isEmpty(), qPrintable(name));
            QVERIFY2(untouched.propertyString(name) != expected,
                     qPrintable(name + " is libmpv's default already"));
            QCOMPARE(now, expected);
        }
        QVERIFY(waitUntil([&] { return ui->playing() && !ui->buffering(); }));
        QVERIFY(ui->ready());
        QVERIFY(waitUntil([&] { return ui->position() > 500ms; }));
        QVERIFY(ui->duration() > 19s && ui->duration() < 21s);
        QVERIFY(!state->isLive());
        QVERIFY(!state->hasPlaybackError());
        QVERIFY(!offThread);
    }

    void resume_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("5 s plays from the start") << "movie"
                                                  << "movie.mp4" << qint64(5) << false << false;
        QTest::newRow("6 s resumes") << "movie"
                                     << "movie.mp4" << qint64(6) << false << true;
        QTest::newRow("hls resumes") << "movie"
                                     << "hls/index.m3u8" << qint64(12) << false << true;
        QTest::newRow("watched plays from the start") << "movie"
                                                      << "movie.mp4" << qint64(12) << true << false;
        QTest::newRow("past the end plays from the start")
            << "movie"
            << "movie.mp4" << qint64(7200) << false << false;
        QTest::newRow("a live channel never resumes") << "live"
                                                      << "live.ts" << qint64(12) << false << false;
    }
    void resume() {
        QFETCH(QString, type);
        QFETCH(QString, file);
        QFETCH(qint64, stored);
        QFETCH(bool, watched);
        QFETCH(bool, resumes);
        auto state = makeState(title(type), sourceAt(media(file), stored, watched));
        PlayerSessionController* ui = state->controller();
        state->start();
        QVERIFY(waitUntil([&] { return ui->playing() && ui->position() > 300ms; }));
        // The pending position is gone either way once a duration is known.
        QVERIFY(waitUntil([&] { return !ui->hasResumePosition(); }) || type == "live");
        QTest::qWait(500);
        const auto position = ui->position();
        if (resumes) {
            QVERIFY2(position >= std::chrono::seconds(stored) - 500ms,
                     qPrintable(QString::number(position.count())));
        } else {
            QVERIFY2(position < 5s, qPrintable(QString::number(position.count())));
        }
    }

    // A stored position with no duration yet waits for the first duration event.
    void resumeWaitsForDuration() {
        auto state = makeState(title(), sourceAt(media("movie.mp4"), 8));
        PlayerSessionController* ui = state->controller();
        bool pendingWithoutDuration = false;
        connect(ui, &PlayerSessionController::changed, this, [&] {
            if (ui->hasResumePosition() && ui->duration() == 0ms) {
                pendingWithoutDuration = true;
            }
        });
        state->start();
        QVERIFY(waitUntil([&] { return ui->position() >= 8s; }));
        QVERIFY(pendingWithoutDuration);
        QVERIFY(!ui->hasResumePosition());
    }

    void errors_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reachesServer");
        QTest::newRow("unreachable port")
            << QStringLiteral("http://joao:segredo@127.0.0.1:%1/live/joao/segredo/1.ts")
                   .arg(closedPort())
            << "Nao foi possivel carregar a midia. Verifique a conexao e o link." << false;
        QTest::newRow("refused scheme")
            << "file:///home/joao/segredo.mp4"
            << "Link de midia nao suportado: apenas streams de rede (http, https, rtmp, rtmps, "
               "rtsp, rtp, udp, srt, mms)."
            << false;
        QTest::newRow("empty link")
            << ""
            << "Link de midia nao suportado: apenas streams de rede (http, https, rtmp, rtmps, "
               "rtsp, rtp, udp, srt, mms)."
            << false;
        QTest::newRow("not media") << media("not_media.txt?password=segredo")
                                   << "O conteudo recebido nao e uma midia reconhecida." << true;
    }
    void errors() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QFETCH(bool, reachesServer);
        LogCapture log;
        m_gateway.clearLog();
        auto state = makeState(title(), sourceAt(url, 30));
        PlayerSessionController* ui = state->controller();
        state->start();
        QVERIFY(waitUntil([&] { return state->hasPlaybackError(); }));
        QCOMPARE(state->playbackError().value_or(QString()), expected);
        QVERIFY(ui->ready());
        QVERIFY(!ui->buffering());
        QVERIFY(!ui->playing());
        // libmpv is done with the link once it is idle again; a command's answer then comes
        // after every event of that load.
        MpvEngine* engine = state->engine();
        QVERIFY(engine);
        QVERIFY(waitUntil([&] { return engine->propertyString("idle-active") == "yes"; }));
        QVERIFY(runTask(engine->setVolume(engine->volume())));
        QVERIFY(!ui->buffering());
        // Earlier screens' engines may still be finishing their own requests: look for
        // this link only.
        bool reached = false;
        for (const LoggedRequest& r : m_gateway.requests()) {
            reached |= r.path.contains("not_media") || r.path.contains("segredo");
        }
        QCOMPARE(reached, reachesServer);
        // Neither the card nor a log line carries the link's secrets.
        QVERIFY2(!log.joined().contains("segredo"), qPrintable(log.joined()));
        QVERIFY(log.joined().contains("[CORVANE Player] playback.error " + expected) ||
                log.joined().contains("[CORVANE Player] open.error " + expected));
        // The screen stays open; closing gives the empty result.
        QSignalSpy closed(state.get(), &PlayerViewState::closed);
        state->closePlayer();
        QVERIFY(waitUntil([&] { return closed.count() == 1; }));
        const PlayerResult result = playerResultFrom(closed.first().first());
        QVERIFY(!result.progress);
    }

    // A link with a quote, ";" and a line break reaches the server as the one path it names.
    void awkwardLinkReachesServerWhole() {
        m_gateway.clearLog();
        const QString path = "/media/a\"b;c d\nloadfile x.mp4";
        auto state = makeState(title(), sourceAt(m_gateway.baseUrl() + path));
        state->start();
        QVERIFY(waitUntil([&] { return state->hasPlaybackError(); }));
        // Every request of this screen (earlier screens' late ones aside) names the one path.
        int seen = 0;
        for (const LoggedRequest& r : m_gateway.requests()) {
            if (!r.path.startsWith("/media/movie.mp4") && !r.path.startsWith("/media/hls/") &&
                !r.path.startsWith("/media/live.ts")) {
                QCOMPARE(r.path, path);
                ++seen;
            }
        }
        QVERIFY(seen > 0);
    }

    void closeWhileLoading() {
        SilentServer silent;
        QVERIFY(silent.listening());
        auto state = makeState(title(), sourceAt(silent.url(QStringLiteral("/slow.mp4")), 30));
        PlayerSessionController* ui = state->controller();
        state->start();
        QVERIFY(waitUntil([&] { return silent.connected(); }));
        QVERIFY(ui->ready());
        QVERIFY(ui->buffering());
        QVERIFY(!ui->playing());
        QSignalSpy closed(state.get(), &PlayerViewState::closed);
        state->closePlayer();
        QVERIFY(waitUntil([&] { return closed.count() == 1; }));
        QVERIFY(!playerResultFrom(closed.first().first()).progress);
        QVERIFY(state->closing());
        state->dispose();
        QVERIFY(!state->engine());
    }

    // One close per screen, whether the second request comes while the first waits for its
    // save or after it.
    void secondCloseDoesNothing() {
        auto state = makeState<SlowSavingState>(title(), sourceAt(media("movie.mp4")));
        state->start();
        QVERIFY(waitUntil([&] { return state->controller()->ready(); }));
        QSignalSpy closed(state.get(), &PlayerViewState::closed);
        state->closePlayer();
        state->closePlayer();
        QVERIFY(waitUntil([&] { return closed.count() > 0; }));
        state->closePlayer();
        // Every save started has ended: a close still running would have emitted by now.
        QVERIFY(waitUntil([&] { return state->savesDone == state->saves; }));
        QCOMPARE(closed.count(), 1);
        const PlayerResult result = playerResultFrom(closed.first().first());
        QVERIFY(result.progress);
        QCOMPARE(result.progress->positionSeconds, 42);
    }

    void disposeWhilePreparing() {
        auto state = makeState(title(), sourceAt(media("movie.mp4")));
        state->start();
        QPointer<MpvEngine> engine(state->engine());
        QVERIFY(engine);
        // The cache settings are still on their way to libmpv.
        state->dispose();
        QVERIFY(!state->engine());
        QVERIFY(waitUntil([&] { return engine.isNull(); }));
        PlayerSessionController* ui = state->controller();
        // libmpv went with the engine: what it posted before must now change nothing.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!ui->playing());
        QVERIFY(!state->hasPlaybackError());
        state.reset();
    }

    void keepAwakeFollowsPlaying() {
        auto state = makeState(title(), sourceAt(media("movie.mp4")));
        state->start();
        QVERIFY(waitUntil([&] { return state->controller()->playing(); }));
        QVERIFY(m_calls.contains(kLocal));
        QCOMPARE(m_calls.count(kPulse), 1);
        QVERIFY(m_keepAwake->pulseRunning());
        state->engine()->pause();
        QVERIFY(waitUntil([&] { return !state->controller()->playing(); }));
        QCOMPARE(m_calls.last(), kNone);
        QVERIFY(!m_keepAwake->pulseRunning());
    }

    // The end of one screen and the start of the next (next episode) leave the hold on;
    // closing the last releases it.
    void keepAwakeAcrossTwoScreens() {
        auto first = makeState(title(), sourceAt(media("movie.mp4")));
        first->start();
        QVERIFY(waitUntil([&] { return first->controller()->playing(); }));
        auto second = makeState(title(), sourceAt(media("hls/index.m3u8")));
        second->start();
        QVERIFY(waitUntil([&] { return second->controller()->playing(); }));
        const qsizetype before = m_calls.size();
        first->dispose();
        first.reset();
        QCOMPARE(m_calls.size(), before);  // nothing given up while the second plays
        QCOMPARE(m_keepAwake->lastAppliedState(), std::optional<quint32>(kLocal));
        QVERIFY(m_keepAwake->pulseRunning());
        second->dispose();
        QCOMPARE(m_keepAwake->lastAppliedState(), std::optional<quint32>(kNone));
        QCOMPARE(m_calls.last(), kNone);
        QVERIFY(!m_keepAwake->pulseRunning());
    }

    void notificationsSetUpOnce() {
        auto first = makeState(title(), sourceAt(media("movie.mp4")));
        auto second = makeState(title(), sourceAt(media("movie.mp4")));
        first->start();
        second->start();
        QCOMPARE(m_notificationSetups, 1);
        QCOMPARE(first->engine() != second->engine(), true);
    }

    // Controls hide after their delay only while playing; the cursor only in full screen.
    void controlsAndCursorHide() {
        PlayerViewTiming timing;
        timing.controlsHide = 80ms;
        timing.cursorHide = 60ms;
        PlayerViewState state(services(), timing);
        state.setVideoOutput(false);
        // Nothing plays, so only the test sets the playing state.
        state.setMedia(title(),
                       sourceAt(QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(closedPort())));
        state.start();
        PlayerSessionController* ui = state.controller();
        QVERIFY(waitUntil([&] { return state.hasPlaybackError(); }));
        state.showControls();
        QTest::qWait(200);
        QVERIFY(ui->controlsVisible());  // paused: the controls stay
        QVERIFY(ui->cursorVisible());
        state.updatePlayerUi([](auto& c) { c.setPlaying(true); });
        state.showControls();
        QVERIFY(waitUntil([&] { return !ui->controlsVisible(); }));
        QVERIFY(ui->cursorVisible());  // in a window the cursor never hides
        state.updatePlayerUi([](auto& c) {
            c.setPlaying(true);
            c.setFullscreen(true);
        });
        state.showControls();
        QVERIFY(ui->controlsVisible());
        QVERIFY(waitUntil([&] { return !ui->cursorVisible(); }));
        // With a panel open the controls stay up.
        state.updatePlayerUi([](auto& c) { c.setPanel(PlayerPanel::Diagnostic); });
        state.showControls();
        QTest::qWait(200);
        QVERIFY(ui->controlsVisible());
        state.dispose();
        // After dispose nothing changes any more.
        state.updatePlayerUi([](auto& c) { c.setControlsVisible(false); });
        QVERIFY(ui->controlsVisible());
    }

    // The panels are not drawn yet: a panel key or button leaves the controls hiding on time.
    void panelKeysLeaveControlsHiding() {
        PlayerViewTiming timing;
        timing.controlsHide = 80ms;
        PlayerViewState state(services(), timing);
        state.setVideoOutput(false);
        // Nothing plays, so only the test sets the playing state.
        state.setMedia(title(),
                       sourceAt(QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(closedPort())));
        state.start();
        PlayerSessionController* ui = state.controller();
        QVERIFY(waitUntil([&] { return state.hasPlaybackError() && ui->ready(); }));
        state.updatePlayerUi([](auto& c) { c.setPlaying(true); });
        state.showControls();
        QVERIFY(state.input()->handleKey(Qt::Key_D, Qt::NoModifier, false));
        QCOMPARE(ui->panel(), PlayerPanel::None);
        QVERIFY(waitUntil([&] { return !ui->controlsVisible(); }));
        state.showControls();
        state.input()->togglePanelNow(int(PlayerPanel::Cast));
        QCOMPARE(ui->panel(), PlayerPanel::None);
        QVERIFY(waitUntil([&] { return !ui->controlsVisible(); }));
        state.dispose();
    }

    void osdClearsItself() {
        PlayerViewTiming timing;
        timing.osd = 80ms;
        PlayerViewState state(services(), timing);
        state.setVideoOutput(false);
        state.setMedia(title(), sourceAt(media("movie.mp4")));
        state.start();
        PlayerSessionController* ui = state.controller();
        state.updatePlayerUi([](auto& c) { c.setControlsVisible(false); });
        state.showOsd("Janela", "fullscreen");
        QCOMPARE(ui->osdText(), std::optional<QString>("Janela"));
        QCOMPARE(ui->osdIcon(), QStringLiteral("fullscreen"));
        QVERIFY(ui->controlsVisible());
        QVERIFY(waitUntil([&] { return !ui->hasOsdText(); }));
    }

    // The profile's stored volume reaches the controller and the engine before the media opens.
    void restoresStoredVolume_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("storedMuted");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::newRow("a level") << 40.0 << false << 40.0 << false;
        QTest::newRow("muted") << 40.0 << true << 0.0 << true;
        QTest::newRow("zero counts as muted") << 0.0 << false << 0.0 << true;
    }
    void restoresStoredVolume() {
        QFETCH(double, stored);
        QFETCH(bool, storedMuted);
        QFETCH(double, volume);
        QFETCH(bool, muted);
        AuthSessionModel session;
        session.accessToken = QStringLiteral("token-de-teste");
        session.account.id = 1;
        ProfileModel profile;
        profile.id = 2;
        session.profiles = {profile};
        session.selectedProfile = profile;
        (void)SessaoService::instance().save(session);  // current at once
        PlayerUiStateService uiState(PlayerUiStateTiming{std::chrono::hours(1)});
        runTask(uiState.savePlayerVolume(session, {stored, 60.0, storedMuted}));

        PlayerViewServices s = services();
        s.uiState = &uiState;
        PlayerViewState state(s, {});
        state.setVideoOutput(false);
        state.setMedia(title(), sourceAt(media("movie.mp4")));
        LogCapture log;
        state.start();
        PlayerSessionController* ui = state.controller();
        QVERIFY(waitUntil([&] { return ui->ready(); }));
        // The load went to libmpv first, then the volume, then the screen became ready.
        const QStringList marks = log.lines().filter(QStringLiteral("[CORVANE Player] timing "));
        const auto at = [&](const char* mark) {
            const QString tag = QStringLiteral("[CORVANE Player] timing %1 ").arg(mark);
            for (qsizetype i = 0; i < marks.size(); ++i) {
                if (marks[i].startsWith(tag)) {
                    return i;
                }
            }
            return qsizetype(-1);
        };
        QVERIFY2(at("load.sent") >= 0, qPrintable(marks.join('\n')));
        QVERIFY2(at("load.sent") < at("volume.set"), qPrintable(marks.join('\n')));
        QVERIFY2(at("volume.set") < at("screen.ready"), qPrintable(marks.join('\n')));
        QCOMPARE(ui->volume(), volume);
        QCOMPARE(ui->muted(), muted);
        QVERIFY(waitUntil([&] { return state.engine()->volume() == volume; }));
        // The engine's report of an audible level becomes what unmuting restores.
        QVERIFY(waitUntil([&] { return ui->volumeBeforeMute() == (muted ? 60.0 : volume); }));
        state.dispose();
        (void)SessaoService::instance().clear();
    }

    // The spinners show only for a wait that lasts: a stream that never answers shows the
    // buffering indicator once the delay has passed, a fast load shows none at all.
    void waitIndicatorAfterDelay() {
        SilentServer silent;
        QVERIFY(silent.listening());
        PlayerViewTiming timing;
        timing.waitIndicatorDelay = 150ms;
        PlayerViewState state(services(), timing);
        state.setVideoOutput(false);
        state.setMedia(title(), sourceAt(silent.url(QStringLiteral("/slow.mp4"))));
        state.start();
        PlayerSessionController* ui = state.controller();
        QVERIFY(!state.startSpinnerShown());
        QVERIFY(!state.bufferingShown());
        QVERIFY(waitUntil([&] { return ui->ready() && silent.connected(); }));
        QVERIFY(ui->buffering());
        QVERIFY(waitUntil([&] { return state.bufferingShown(); }));
        QVERIFY(!state.startSpinnerShown());
        // The wait's end hides it at once; a new wait starts hidden again.
        state.updatePlayerUi([](auto& c) { c.setBuffering(false); });
        QVERIFY(!state.bufferingShown());
        state.updatePlayerUi([](auto& c) { c.setBuffering(true); });
        QVERIFY(!state.bufferingShown());
        QVERIFY(waitUntil([&] { return state.bufferingShown(); }));
        state.dispose();
    }

    void noWaitIndicatorForFastLoad() {
        PlayerViewTiming timing;
        timing.waitIndicatorDelay = std::chrono::hours(1);
        PlayerViewState state(services(), timing);
        state.setVideoOutput(false);
        state.setMedia(title(), sourceAt(media("movie.mp4")));
        bool shown = false;
        connect(&state, &PlayerViewState::uiChanged, this,
                [&] { shown |= state.startSpinnerShown() || state.bufferingShown(); });
        state.start();
        PlayerSessionController* ui = state.controller();
        QVERIFY(waitUntil([&] { return ui->playing() && !ui->buffering(); }));
        QVERIFY(!shown);
        state.dispose();
    }

    void launcherResultFromRouteValue() {
        QVERIFY(!playerResultFrom(QVariant()).progress);
        QVERIFY(!playerResultFrom(QVariantMap{{"progress", 3}}).progress);
        PlaybackProgressModel progress;
        progress.positionSeconds = 90;
        const PlayerResult back = playerResultFrom(QVariant::fromValue(PlayerResult(progress)));
        QVERIFY(back.progress);
        QCOMPARE(back.progress->positionSeconds, 90);
    }
};

QTEST_MAIN(TestPlayerViewState)
#include "tst_player_view_state.moc"
