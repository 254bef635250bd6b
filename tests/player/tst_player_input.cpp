// The player's key map, wheel, drag and playback actions against a scripted screen.

#include <QTest>
#include <memory>

#include "fake_gateway.h"
#include "player_actions_fake_host.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "test_env.h"
#include "test_protection.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_key_map.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Feeds PlayerInputActions with key codes, wheel angles and drag coordinates, and checks what
// arrives at a scripted host: seeks, volumes, speeds, on-screen messages and the controller's
// state. Each test starts from a new host at 600 s of a 2,400 s movie, so expected targets can be
// worked out by hand. Arrow keys collect into a burst that is sent after a delay, so those tests
// wait for the seek or the end of the preview; digits, buttons, the wheel and the end of a drag
// are checked at once. One session is saved before the first test, because the volume tests read
// back the volume stored for it.
Q_DECLARE_METATYPE(corvane::PlayerKeyAction)

class TestPlayerInput : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::shared_ptr<TestProtection> m_protection;
    std::unique_ptr<FakePlayerHost> m_host;
    // Built on *m_host, so it is declared after the host: members are destroyed in reverse order,
    // which takes the actions first.
    std::unique_ptr<PlayerInputActions> m_input;

    // The defaults are a 40 minute movie at minute 10, which leaves room for a jump of 300 s
    // either way. Tests at the edges of the stream call it again with another position, and a
    // duration of 0 gives a live stream.
    void makeMovie(Ms duration = 2'400'000ms, Ms position = 600'000ms) {
        m_host = std::make_unique<FakePlayerHost>();
        m_host->currentItem.id = 7;
        m_host->currentItem.contentType = QStringLiteral("movie");
        m_host->currentSource.id = 70;
        m_host->setDuration(duration);
        m_host->positionEvent(position);
        // 120 ms is the wait before a key burst is committed. The tests that expect no seek sleep
        // for 200 or 250 ms, so raising this value means raising those sleeps too, or they would
        // pass before a wrong seek could happen.
        m_input = std::make_unique<PlayerInputActions>(*m_host, PlayerInputTiming{120ms});
    }
    // Returns whether the key was taken. Modifiers go in as a plain int, as handleKey() expects
    // them.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        return m_input->handleKey(key, int(mods), repeat);
    }
    PlayerSessionController& ui() { return m_host->controller; }

private Q_SLOTS:
    void initTestCase() {
        m_dirs = std::make_unique<TempUserDirs>();
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_protection = std::make_shared<TestProtection>();
        // The storage must be in place before save() below, so that the session is written through
        // the test's own protection.
        SessaoService::instance().useStorage(SessionStorageService(m_protection));
        AuthSessionModel session;
        session.accessToken = m_gateway->demoToken();
        session.sessionKind = QString::fromLatin1(AuthSessionModel::kSubscriber);
        ProfileModel profile;
        profile.id = m_gateway->demoProfileId();
        profile.name = QStringLiteral("Ana");
        // The selected profile is also the one entry in the session's list, so the two agree.
        session.profiles = {profile};
        session.selectedProfile = profile;
        // save() is a coroutine; runTask() waits for it, so the session is there before the first
        // test runs.
        runTask(SessaoService::instance().save(session));
    }
    // Qt Test calls this before every test function and every data row, so the seeks, messages and
    // volumes recorded for one row are not seen by the next.
    void init() { makeMovie(); }
    void cleanup() {
        // The actions go before the host they were built on.
        m_input.reset();
        m_host.reset();
    }

    // ---- the key map as a table ----

    void keyMap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("repeat");
        // An enum can be a column type only because it is declared as a metatype at the top;
        // QFETCH in keyMap() needs the same declaration.
        QTest::addColumn<PlayerKeyAction>("action");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("digit");
        using A = PlayerKeyAction;
        // The flags become ints here because the column is an int; keyMap() turns them back into
        // Qt::KeyboardModifiers.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                  alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
        // Step and digit have defaults so that only seeking rows spell them out. The digit of -1
        // is a filler: keyMap() compares digits only for SeekToFraction.
        auto row = [](const char* name, int key, int mods, bool repeat, A action, qint64 step = 0,
                      int digit = -1) {
            QTest::newRow(name) << key << mods << repeat << action << step << digit;
        };
        row("space", Qt::Key_Space, none, false, A::TogglePlay);
        // Ctrl does not change Space. The rows for F with Shift, Escape with Shift, Up with Shift
        // and Q with Ctrl check the same for their keys.
        row("space with ctrl", Qt::Key_Space, ctrl, false, A::TogglePlay);
        row("space held", Qt::Key_Space, none, true, A::TogglePlay);
        row("f", Qt::Key_F, none, false, A::ToggleFullscreen);
        row("F with shift", Qt::Key_F, shift, false, A::ToggleFullscreen);
        // Enter acts only together with Alt. Return and the keypad's Enter are separate Qt keys,
        // and the keypad one carries KeypadModifier as well, so the lookup has to test for the Alt
        // bit and not for Alt alone.
        row("enter alone", Qt::Key_Return, none, false, A::None);
        row("enter with ctrl", Qt::Key_Return, ctrl, false, A::None);
        row("alt enter", Qt::Key_Return, alt, false, A::ToggleFullscreen);
        row("alt keypad enter", Qt::Key_Enter, alt | keypad, false, A::ToggleFullscreen);
        row("keypad enter alone", Qt::Key_Enter, keypad, false, A::None);
        row("m", Qt::Key_M, none, false, A::ToggleMute);
        row("escape", Qt::Key_Escape, shift, false, A::Escape);
        row("left", Qt::Key_Left, none, false, A::SeekBackward, -10'000);
        row("shift left", Qt::Key_Left, shift, false, A::SeekBackward, -30'000);
        row("ctrl left", Qt::Key_Left, ctrl, false, A::SeekBackward, -300'000);
        // Ctrl wins over Shift: the step is 300 s, neither 30 s nor a sum of the two.
        row("ctrl shift left", Qt::Key_Left, ctrl | shift, false, A::SeekBackward, -300'000);
        row("right", Qt::Key_Right, none, false, A::SeekForward, 10'000);
        // A repeat from a held key has the full 10 s step, so holding the key adds up like
        // pressing it again.
        row("right held", Qt::Key_Right, none, true, A::SeekForward, 10'000);
        row("shift right", Qt::Key_Right, shift, false, A::SeekForward, 30'000);
        row("ctrl right", Qt::Key_Right, ctrl, false, A::SeekForward, 300'000);
        row("up", Qt::Key_Up, shift, false, A::VolumeUp);
        row("down", Qt::Key_Down, none, false, A::VolumeDown);
        row("[", Qt::Key_BracketLeft, none, false, A::SpeedDown);
        row("]", Qt::Key_BracketRight, none, false, A::SpeedUp);
        row("d", Qt::Key_D, none, false, A::DiagnosticPanel);
        row("q", Qt::Key_Q, ctrl, false, A::QualityPanel);
        row("0", Qt::Key_0, none, false, A::SeekToFraction, 0, 0);
        row("5 with shift", Qt::Key_5, shift, false, A::SeekToFraction, 0, 5);
        row("9", Qt::Key_9, none, false, A::SeekToFraction, 0, 9);
        // Keypad digits share their key code with the top row and differ only by KeypadModifier,
        // which must turn the jump off. Shift on a top row digit does not.
        row("keypad 5", Qt::Key_5, keypad, false, A::None);
        row("a", Qt::Key_A, none, false, A::None);
        row("tab", Qt::Key_Tab, none, false, A::None);
    }
    void keyMap() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, repeat);
        QFETCH(PlayerKeyAction, action);
        QFETCH(qint64, stepMs);
        QFETCH(int, digit);
        const PlayerKeyCommand c = PlayerKeyMap::lookup(key, Qt::KeyboardModifiers(mods), repeat);
        QCOMPARE(c.action, action);
        QCOMPARE(qint64(c.seekStep.count()), stepMs);
        // The digit has a meaning only for a jump to a fraction, so it is left unchecked for other
        // actions.
        if (action == PlayerKeyAction::SeekToFraction) {
            QCOMPARE(c.digit, digit);
        }
        // Only the two arrow seeks are collected into a burst. A digit names an absolute place, so
        // there is nothing to add up.
        QCOMPARE(c.queuesBurst,
                 action == PlayerKeyAction::SeekBackward || action == PlayerKeyAction::SeekForward);
    }

    // Uniqueness is by key alone, without modifiers: variants such as Shift+Left and Ctrl+Left
    // must come from the one row for Left. With one row per key, the order of the table cannot
    // change a result.
    void keyMapRowsAreUnique() {
        QSet<int> keys;
        for (const PlayerKeyBinding& b : PlayerKeyMap::bindings()) {
            QVERIFY2(!keys.contains(b.key), "a key matches one row at most");
            keys.insert(b.key);
        }
    }

    // ---- keyboard seek bursts ----

    void burstOfThreeBecomesOneSeek() {
        // Three presses of 10 s from 600 s give 600,000 + 3 × 10,000 = 630,000 ms. The message
        // shows the running sum after each press, while the engine gets a single seek.
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(m_host->lastOsd(), QStringLiteral("+10"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("keyboard_double_arrow_right"));
        // The burst uses the same preview state as a drag on the seek bar, which is why position
        // events are ignored until it ends.
        QVERIFY(ui().draggingSeek());
        m_host->positionEvent(605'000ms);  // dropped while the preview shows
        // Pressed one after another, well within the commit time.
        QVERIFY(press(Qt::Key_Right, Qt::NoModifier, true));
        QCOMPARE(m_host->lastOsd(), QStringLiteral("+20"));
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(m_host->lastOsd(), QStringLiteral("+30"));
        QCOMPARE(ui().seekPreview(), 630'000ms);
        // Nothing has been sent yet. This relies on the lines above finishing within the 120 ms
        // commit time.
        QVERIFY(m_host->seeks.isEmpty());
        QVERIFY(waitUntil([&] { return !m_host->seeks.isEmpty(); }));
        QCOMPARE(m_host->seeks, QList<Ms>{630'000ms});
        // The commit moves the position itself, with no position event, so the bar does not fall
        // back to 600 s when the preview ends.
        QCOMPARE(ui().position(), 630'000ms);
        QVERIFY(!ui().draggingSeek());
        QVERIFY(!m_input->seekPending());
    }

    // +10 s and -10 s add up to 0. The message still shows the sum, as "+0", but the commit only
    // closes the preview and leaves the engine alone.
    void burstThatCancelsOutDoesNotSeek() {
        press(Qt::Key_Right);
        press(Qt::Key_Left);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("+0"));
        // Waiting for the preview to end shows that the commit has run; checking the empty list
        // right after the key presses would prove nothing.
        QVERIFY(waitUntil([&] { return !ui().draggingSeek(); }));
        QVERIFY(m_host->seeks.isEmpty());
    }

    void burstIsBoundedToTheStream_data() {
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("message");
        // 2,300,000 + 300,000 = 2,600,000 ms is cut to the duration, 2,400,000. The message keeps
        // the step asked for, "+300", and not the 100 s really moved.
        QTest::newRow("past the end")
            << int(Qt::ControlModifier) << int(Qt::Key_Right) << qint64(2'400'000) << "+300";
        // 100,000 - 300,000 = -200,000 ms is raised to 0. Shift is held too, but Ctrl decides the
        // step.
        QTest::newRow("before the start") << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(Qt::Key_Left) << qint64(0) << "-300";
    }
    void burstIsBoundedToTheStream() {
        QFETCH(int, mods);
        QFETCH(int, key);
        QFETCH(qint64, target);
        QFETCH(QString, message);
        // Shift in the modifiers marks the row near the start, so that row begins at 100 s and the
        // other at 2,300 s. A new row has to fit this rule or bring its own position.
        makeMovie(2'400'000ms, mods & Qt::ShiftModifier ? 100'000ms : 2'300'000ms);
        press(key, Qt::KeyboardModifiers(mods));
        QCOMPARE(m_host->lastOsd(), message);
        QVERIFY(waitUntil([&] { return !m_host->seeks.isEmpty(); }));
        QCOMPARE(m_host->seeks.last(), Ms(target));
    }

    // The host records the seek even though it refuses it, so the first wait sees the attempt. The
    // preview must then end as well, with the position still at 600 s and not at the refused 610
    // s; otherwise the bar would stay frozen on the preview.
    void refusedCommitStillEndsThePreview() {
        m_host->engineAccepts = false;
        press(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return !m_host->seeks.isEmpty(); }));
        QVERIFY(waitUntil([&] { return !ui().draggingSeek(); }));
        QCOMPARE(ui().position(), 600'000ms);
    }

    // The burst would have gone to 610 s. The digit replaces it: 5 tenths of 2,400,000 ms is
    // 1,200,000 ms, sent at once.
    void absoluteSeekDropsAPendingBurst() {
        press(Qt::Key_Right);
        press(Qt::Key_5);
        QVERIFY(!m_input->seekPending());
        QVERIFY(!ui().draggingSeek());
        // About twice the commit time. A burst that was still alive would add a second seek to the
        // list here.
        QTest::qWait(250);
        QCOMPARE(m_host->seeks, QList<Ms>{1'200'000ms});
    }

    // ---- live streams and digits ----

    void liveStreamRefusesSeeks() {
        makeMovie(0ms, 0ms);  // no duration yet counts as live
        press(Qt::Key_Right);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Seek indisponivel ao vivo"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("fiber_manual_record"));
        QVERIFY(!m_input->seekPending());
        // Cleared so that the count below covers only the digit and the wheel.
        m_host->osd.clear();
        press(Qt::Key_9);
        // On a movie this wheel step would seek 30 s forwards. On a live stream it gives the same
        // refusal as the arrow key, while a digit stays silent, hence exactly one message.
        m_input->onWheel(-120, 0, Qt::ShiftModifier);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Seek indisponivel ao vivo"));
        QCOMPARE(m_host->osd.size(), 1);  // the digit did nothing
        QTest::qWait(200);
        QVERIFY(m_host->seeks.isEmpty());
    }

    // The target is digit / 10 of the duration: 9 gives 2,400,000 × 0.9 = 2,160,000 ms, shown as
    // "36:00". 0 goes to the start and not to a tenth tenth.
    void digitSeeksToTenths_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("5 of 40 min") << int(Qt::Key_5) << qint64(1'200'000) << "20:00";
        QTest::newRow("0") << int(Qt::Key_0) << qint64(0) << "0:00";
        QTest::newRow("9") << int(Qt::Key_9) << qint64(2'160'000) << "36:00";
    }
    void digitSeeksToTenths() {
        QFETCH(int, key);
        QFETCH(qint64, target);
        QFETCH(QString, message);
        press(key);
        // Checked without waiting: a digit is not held back like a burst.
        QCOMPARE(m_host->seeks, QList<Ms>{Ms(target)});
        QCOMPARE(m_host->lastOsd(), message);
        QCOMPARE(m_host->lastIcon(), QStringLiteral("schedule"));
    }

    void seekButtonsMessage_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::newRow("-300") << -300.0 << qint64(300'000) << "-300 segundos"
                              << "replay_10";
        QTest::newRow("+10") << 10.0 << qint64(610'000) << "+10 segundos"
                             << "forward_10";
        // 600,000 + 3,000,000 = 3,600,000 ms is cut to 2,400,000, while the message keeps the
        // 3,000 s asked for. The icon depends only on the direction, so it is forward_10 here too.
        QTest::newRow("+30 past end") << 3000.0 << qint64(2'400'000) << "+3000 segundos"
                                      << "forward_10";
    }
    void seekButtonsMessage() {
        QFETCH(double, seconds);
        QFETCH(qint64, target);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        m_input->seekRelativeNow(seconds);
        QCOMPARE(m_host->seeks, QList<Ms>{Ms(target)});
        QCOMPARE(m_host->lastOsd(), message);
        QCOMPARE(m_host->lastIcon(), icon);
        QCOMPARE(ui().position(), 600'000ms);  // the next position event moves it
    }

    // For buttons and digits the message comes only with an accepted seek, so a refused one does
    // not announce a jump. An arrow burst differs: it shows its sum with each press, before the
    // engine is asked.
    void refusedSeekShowsNothing() {
        m_host->engineAccepts = false;
        m_input->seekRelativeNow(10);
        press(Qt::Key_5);
        QVERIFY(m_host->osd.isEmpty());
    }

    // ---- wheel ----

    void wheelDirection_data() {
        QTest::addColumn<double>("angleY");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("volume");
        QTest::addColumn<qint64>("seek");  // -1: none
        // A positive angle is a turn away from the user. One notch of 120 changes the volume by 5,
        // from 50 to 55.
        QTest::newRow("away raises volume") << 120.0 << false << 55.0 << qint64(-1);
        QTest::newRow("towards lowers volume") << -120.0 << false << 45.0 << qint64(-1);
        // With Shift the wheel seeks by 30 s and leaves the volume at 50. The direction is turned
        // round: towards the user goes forwards, from 600 s to 630 s.
        QTest::newRow("shift towards seeks forwards") << -120.0 << true << 50.0 << qint64(630'000);
        QTest::newRow("shift away seeks back") << 120.0 << true << 50.0 << qint64(570'000);
        QTest::newRow("zero is no scroll") << 0.0 << false << 50.0 << qint64(-1);
    }
    void wheelDirection() {
        QFETCH(double, angleY);
        QFETCH(bool, shift);
        QFETCH(double, volume);
        QFETCH(qint64, seek);
        // 50 leaves room for a step up or down, so no row is hidden by the limits of the volume.
        runTask(m_input->setVolume(50));
        m_input->onWheel(angleY, 0, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(ui().volume(), volume);
        QCOMPARE(m_host->seeks, seek < 0 ? QList<Ms>{} : QList<Ms>{Ms(seek)});
    }

    // ---- drag ----

    void dragSeeking() {
        m_input->dragStart(400, 300);
        m_input->dragUpdate(409, 300);
        QVERIFY(!ui().draggingSeek());  // under 10 px nothing happens
        // 100 px to the right of the start add 2 s, so one pixel is worth 20 ms. The 10 px of
        // vertical movement do not count.
        m_input->dragUpdate(500, 310);
        QVERIFY(ui().draggingSeek());
        QCOMPARE(ui().seekPreview(), 602'000ms);
        m_host->positionEvent(601'000ms);  // dropped: the preview stays measured from 600 s
        // Measured from where the drag began and not from the last update: 300 - 400 = -100 px
        // gives 600 s - 2 s = 598 s.
        m_input->dragUpdate(300, 300);
        QCOMPARE(ui().seekPreview(), 598'000ms);
        m_input->dragEnd();
        QVERIFY(!ui().draggingSeek());
        // Letting go sends one seek with the last preview; the updates before it sent none.
        QCOMPARE(m_host->seeks, QList<Ms>{598'000ms});
    }

    // 9 px to the left stays under the 10 px threshold, so distance counts the same in both
    // directions. Hiding the controls is still scheduled, though nothing was sought.
    void shortDragDoesNotSeek() {
        m_input->dragStart(400, 300);
        m_input->dragUpdate(391, 300);
        m_input->dragEnd();
        QVERIFY(m_host->seeks.isEmpty());
        QVERIFY(m_host->controlsHideSchedules > 0);
    }

    // ---- play, speed ----

    void togglePlay() {
        // The host starts out not playing, so the first press plays. Each message names the state
        // just entered.
        press(Qt::Key_Space);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Reproduzindo"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("play_arrow"));
        press(Qt::Key_Space);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Pausado"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("pause"));
        QCOMPARE(m_host->plays, 1);
        QCOMPARE(m_host->pauses, 1);
    }

    void speedKeys_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("message");
        // At either end of the range the key still sends the unchanged speed and shows it, so the
        // user gets an answer. Whole speeds are written without decimals, "2x", others with two,
        // "0.50x".
        QTest::newRow("] at 2 stays") << 2.0 << int(Qt::Key_BracketRight) << 2.0 << "2x";
        QTest::newRow("[ at 0.5 stays") << 0.5 << int(Qt::Key_BracketLeft) << 0.5 << "0.50x";
        QTest::newRow("] at 1") << 1.0 << int(Qt::Key_BracketRight) << 1.25 << "1.25x";
        QTest::newRow("[ at 1.75") << 1.75 << int(Qt::Key_BracketLeft) << 1.5 << "1.50x";
        QTest::newRow("[ at 1.25") << 1.25 << int(Qt::Key_BracketLeft) << 1.0 << "1x";
    }
    void speedKeys() {
        QFETCH(double, from);
        QFETCH(int, key);
        QFETCH(double, to);
        QFETCH(QString, message);
        // Set on the controller directly, so the host's list of speeds holds only what the key
        // sent.
        ui().setSpeed(from);
        press(key);
        QCOMPARE(ui().speed(), to);
        QCOMPARE(m_host->speeds, QList<double>{to});
        QCOMPARE(m_host->lastOsd(), message);
        QCOMPARE(m_host->lastIcon(), QStringLiteral("speed"));
    }

    // The cycle takes the next step above the current speed, so 1.1 goes to 1.25, and starts again
    // at 0.5 after 2. 1.995 already counts as 2: a strict comparison would go to 2, a change
    // nobody would notice.
    void speedCycle_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("2 wraps") << 2.0 << 0.5;
        QTest::newRow("1.1") << 1.1 << 1.25;
        QTest::newRow("1") << 1.0 << 1.25;
        QTest::newRow("0.5") << 0.5 << 0.75;
        QTest::newRow("1.995 wraps") << 1.995 << 0.5;
    }
    void speedCycle() {
        QFETCH(double, from);
        QFETCH(double, to);
        ui().setSpeed(from);
        m_input->cycleSpeedNow();
        QCOMPARE(ui().speed(), to);
    }

    // ---- volume and mute ----

    void volumeKeys_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("storedMuted");
        // 98 + 5 = 103 is cut to 100.
        QTest::newRow("up at 98") << 98.0 << int(Qt::Key_Up) << 100.0 << "Volume 100%"
                                  << "volume_up" << false;
        // 3 - 5 is raised to 0. The stored state then says muted, although the controller's own
        // mute flag stays off.
        QTest::newRow("down at 3") << 3.0 << int(Qt::Key_Down) << 0.0 << "Volume 0%"
                                   << "volume_off" << true;
        // The volume keeps its fraction, 47.4 - 5 = 42.4; only the message is rounded, to 42%.
        QTest::newRow("down at 47.4") << 47.4 << int(Qt::Key_Down) << 42.4 << "Volume 42%"
                                      << "volume_up" << false;
    }
    void volumeKeys() {
        QFETCH(double, from);
        QFETCH(int, key);
        QFETCH(double, to);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        QFETCH(bool, storedMuted);
        runTask(m_input->setVolume(from));
        press(key);
        // QCOMPARE allows a tiny relative difference between doubles, which a sum such as 47.4 - 5
        // may need.
        QCOMPARE(ui().volume(), to);
        QCOMPARE(m_host->lastOsd(), message);
        QCOMPARE(m_host->lastIcon(), icon);
        QVERIFY(!ui().muted());  // a volume of 0 is not a mute
        const auto stored =
            runTask(m_host->uiState.readPlayerVolume(SessaoService::instance().session()));
        QVERIFY(stored);
        QCOMPARE(stored->volume, to);
        QCOMPARE(stored->muted, storedMuted);
    }

    void muteRestoresTheVolume() {
        runTask(m_input->setVolume(40));
        press(Qt::Key_M);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Mudo"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("volume_off"));
        QVERIFY(ui().muted());
        QCOMPARE(ui().volume(), 0.0);             // the engine is silent
        QCOMPARE(ui().volumeBeforeMute(), 40.0);  // what the slider shows while muted
        // Both the flag and the 40 must be stored: the volume alone is 0 while muted and could not
        // bring the old level back.
        auto stored =
            runTask(m_host->uiState.readPlayerVolume(SessaoService::instance().session()));
        QCOMPARE(stored->muted, true);
        QCOMPARE(stored->volumeBeforeMute, 40.0);
        press(Qt::Key_M);
        QCOMPARE(m_host->lastOsd(), QStringLiteral("Audio ativado"));
        QCOMPARE(m_host->lastIcon(), QStringLiteral("volume_up"));
        QVERIFY(!ui().muted());
        QCOMPARE(ui().volume(), 40.0);
        // mid(1) skips the 40 set at the start of the test. Mute and unmute reach the engine as
        // plain volumes, 0 and then 40.
        QCOMPARE(m_host->volumes.mid(1), (QList<double>{0.0, 40.0}));
    }

    // The steps go 15, 10, 5, 0. The level to return to is the last one above 0, so it stays 5 at
    // volume 0 and also when mute is pressed there. If 0 overwrote it, unmuting would leave the
    // player silent.
    void muteAfterVolumeZero() {
        runTask(m_input->setVolume(15));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(ui().volume(), 0.0);
        QCOMPARE(ui().volumeBeforeMute(), 5.0);
        press(Qt::Key_M);
        QVERIFY(ui().muted());
        QCOMPARE(ui().volumeBeforeMute(), 5.0);
        press(Qt::Key_M);
        QCOMPARE(ui().volume(), 5.0);
    }

    // While muted the volume is 0, so one step up gives 5. It does not continue from the 60 held
    // before the mute.
    void volumeUpWhileMutedUnmutes() {
        runTask(m_input->setVolume(60));
        press(Qt::Key_M);
        press(Qt::Key_Up);
        QVERIFY(!ui().muted());
        QCOMPARE(ui().volume(), 5.0);
    }

    // ---- panels, window keys ----

    void panelKeys() {
        ui().setControlsVisible(false);
        QList<PlayerPanel> hooked;
        // Setting a hook is what makes the panel keys work; panelKeysWithoutPanels() runs without
        // one. The hook gets the new panel at each change, including None when the panel closes.
        m_input->setPanelHook([&](PlayerPanel p) { hooked << p; });
        press(Qt::Key_D);
        QCOMPARE(ui().panel(), PlayerPanel::Diagnostic);
        QVERIFY(ui().controlsVisible());
        // Another panel's key switches straight over, so the hook sees no None in between. The
        // same key a second time closes the panel.
        press(Qt::Key_Q);
        QCOMPARE(ui().panel(), PlayerPanel::Quality);
        press(Qt::Key_Q);
        QCOMPARE(ui().panel(), PlayerPanel::None);
        QCOMPARE(hooked, (QList<PlayerPanel>{PlayerPanel::Diagnostic, PlayerPanel::Quality,
                                             PlayerPanel::None}));
    }

    // With no panel drawn the keys and buttons leave the panel and the controls' timing alone.
    void panelKeysWithoutPanels() {
        ui().setControlsVisible(false);
        // The count is taken first and compared afterwards, since building the movie may already
        // have scheduled something.
        const int schedules = m_host->controlsHideSchedules;
        // The key counts as taken even though it changes nothing.
        QVERIFY(press(Qt::Key_D));
        press(Qt::Key_Q, Qt::ControlModifier);
        m_input->togglePanelNow(int(PlayerPanel::AspectRatio));
        QCOMPARE(ui().panel(), PlayerPanel::None);
        QVERIFY(!ui().controlsVisible());
        QCOMPARE(m_host->controlsHideSchedules, schedules);
    }

    void windowKeys() {
        press(Qt::Key_F);
        press(Qt::Key_Return, Qt::AltModifier);
        // Enter without Alt must not toggle, so the total below stays at 2.
        press(Qt::Key_Return);
        QCOMPARE(m_host->fullscreenToggles, 2);
        press(Qt::Key_Escape);
        QCOMPARE(m_host->escapes, 1);
    }

    // Until the player is ready, mapped keys are reported as not taken and the wheel does nothing.
    // No volume was set in this test, so an empty list shows that the wheel sent none.
    void noKeyBeforeReady() {
        ui().setReady(false);
        QVERIFY(!press(Qt::Key_Space));
        QVERIFY(!press(Qt::Key_Escape));
        m_input->onWheel(120, 0, 0);
        QCOMPARE(m_host->plays, 0);
        QCOMPARE(m_host->escapes, 0);
        QVERIFY(m_host->volumes.isEmpty());
        QVERIFY(!press(Qt::Key_A));
    }

    // dispose() comes inside the 120 ms commit time; 250 ms later the burst must still not have
    // reached the engine.
    void disposeStopsAPendingCommit() {
        press(Qt::Key_Right);
        m_input->dispose();
        QTest::qWait(250);
        QVERIFY(m_host->seeks.isEmpty());
    }
};

// These tests need timers and an event loop but no window, so a QCoreApplication without a display
// is enough.
QTEST_GUILESS_MAIN(TestPlayerInput)
#include "tst_player_input.moc"
