// Keep-awake: the values handed to the platform, the pulse, holds per owner, and the
// freedesktop layer against fake ScreenSaver and login1 services on a private D-Bus.
// The program runs itself again under dbus-run-session so no test touches the user's bus.

#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <cstdlib>
#include <vector>

#include "log_capture.h"
#include "platform/keep_awake_dbus.h"
#include "service/desktop/windows_keep_awake_service.h"
#include "test_env.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Checks that owners sharing one KeepAwakeState produce the right platform values, and that the
// D-Bus backend turns those values into holds. One group of tests feeds a recording backend and
// compares the list of values. The other drives the freedesktop backend, mainly against two fake
// services exported from this same process, so its waits must keep the event loop turning. The
// fakes exist only in tests that ask for the private bus, and cleanup removes them. main replaces
// the process with a run under dbus-run-session and sets this variable so that it happens once.
const char* const kPrivateBusFlag = "CORVANE_TEST_PRIVATE_DBUS";

// The list is borrowed, not owned. It has to outlive the backend, because tests read it after the
// state and its backend are gone.
class RecordingBackend final : public platform::KeepAwakeBackend {
public:
    explicit RecordingBackend(QList<quint32>* calls) : m_calls(calls) {}
    void setExecutionState(quint32 state) override { m_calls->append(state); }

private:
    QList<quint32>* m_calls;
};

struct Recorded {
    QList<quint32> calls;
    int backendsMade = 0;
    // The returned function captures this object's address, so a Recorded must stay alive and in
    // place while a state may still call the factory or its backend.
    KeepAwakeState::BackendFactory factory() {
        return [this] {
            ++backendsMade;
            return std::make_unique<RecordingBackend>(&calls);
        };
    }
};

// A hold stands for as long as its cookie is in the active set. The counters also keep requests
// that changed nothing, so a test can spot a doubled or mistaken release.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int inhibits = 0;
    int uninhibits = 0;
    int unknownCookies = 0;
    int activity = 0;
    QSet<uint> active;
    QString lastApplication;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString&) {
        ++inhibits;
        lastApplication = application;
        // Cookies are unique and never zero: the first Inhibit returns 1001, the second 1002, so a
        // stale or default cookie shows up in UnInhibit.
        const uint cookie = 1000 + uint(inhibits);
        active.insert(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie) {
        ++uninhibits;
        if (!active.remove(cookie)) {
            ++unknownCookies;
        }
    }
    void SimulateUserActivity() { ++activity; }
};

// Hands out the write end of a pipe, like logind: the hold lasts while the client keeps it.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogin1() override {
        for (int fd : m_readEnds) {
            ::close(fd);
        }
    }
    QStringList lastCall;
    int inhibits = 0;

    // Asks each pipe, without blocking, whether its other end is still open. A pipe with a live
    // write end has nothing to report and poll returns 0, which counts as a hold. Once the last
    // write end closes, poll returns 1 for the hang-up even though only POLLIN was asked for. Two
    // grants with one released therefore give 1.
    int activeHolds() const {
        int count = 0;
        for (int fd : m_readEnds) {
            pollfd p{fd, POLLIN, 0};
            // Nothing is ever written, so readable means every write end is closed.
            if (::poll(&p, 1, 0) == 0) {
                ++count;
            }
        }
        return count;
    }

public Q_SLOTS:
    // Each grant is a new pipe: the caller gets the write end and the fake keeps the read end, so
    // closing the descriptor is the whole release and no second D-Bus call is needed.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        ++inhibits;
        lastCall = {what, who, why, mode};
        int fds[2];
        // Close-on-exec keeps both ends out of programs this process starts; an inherited write
        // end would make a released hold look active.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return {};
        }
        m_readEnds.append(fds[0]);
        QDBusUnixFileDescriptor handed(fds[1]);  // takes its own copy
        ::close(fds[1]);
        return handed;
    }

private:
    QList<int> m_readEnds;
};

// Hands every value on to the freedesktop layer and counts the pulses it was given, so a
// test can tell when all of them have reached the fake service.
class CountingDbusBackend final : public platform::KeepAwakeBackend {
public:
    explicit CountingDbusBackend(const platform::DbusKeepAwakeConfig& config) : m_dbus(config) {}
    void setExecutionState(quint32 state) override {
        // A pulse has the top bit clear and 0x2 set: 0x00000003 counts, while 0x80000003 and
        // 0x80000000 are standing values and do not.
        if (!(state & 0x80000000u) && (state & 0x2u)) {
            ++pulses;
        }
        m_dbus.setExecutionState(state);
    }
    bool busy() const { return m_dbus.busy(); }
    int pulses = 0;

private:
    platform::DbusKeepAwakeBackend m_dbus;
};

}  // namespace

// Skips without a private bus; otherwise puts the fake services on it.
#define REQUIRE_PRIVATE_BUS()                                        \
    do {                                                             \
        if (!hasPrivateBus()) {                                      \
            QSKIP("dbus-run-session could not start a private bus"); \
        }                                                            \
        registerFakes();                                             \
        if (QTest::currentTestFailed()) {                            \
            return;                                                  \
        }                                                            \
    } while (false)

class TestKeepAwake : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // The values handed to the platform, with a recording layer.
    void appliedValue_data();
    void appliedValue();
    void firstApplyWithNothingPlayingStillCalls();
    void playingTwiceMakesOneCallAndOnePulse();
    void castOverLocalThenBack();
    void releaseAllAppliesOnceThenNothing();
    void backendMadeOnFirstApply();
    void pulseRunsWhilePlayingOnly();
    void ownersHoldIndependently();
    void castOwnerAloneKeepsHold();
    void destroyedOwnerGivesUpItsHold();
    void ownerOutlivingStateIsHarmless();

    // The freedesktop layer.
    void dbusTwoOwnersInTurnKeepHold();
    void dbusEndThenStartEndsHeld();
    void dbusCastAloneKeepsHold();
    void dbusPulseSimulatesActivity();
    void dbusReleaseWhileInhibitPending();
    void dbusNoBusLogsOnceAndCarriesOn();
    void dbusQuitWhilePlayingReleases();
    void dbusMissingServiceLogsOnce();

private:
    bool hasPrivateBus() const;
    void registerFakes();
    platform::DbusKeepAwakeConfig busConfig() const;
    // The 20 s default keeps timer ticks out of a short test. A test that relies on settled must
    // pass a brief interval, since settled waits for a new pulse.
    std::unique_ptr<KeepAwakeState> dbusState(std::chrono::milliseconds pulse = 20s);
    bool settled();

    Recorded m_rec;
    std::unique_ptr<KeepAwakeState> m_state;
    FakeScreenSaver* m_screenSaver = nullptr;
    FakeLogin1* m_login1 = nullptr;
    CountingDbusBackend* m_backend = nullptr;  // owned by the state dbusState made
};

void TestKeepAwake::init() {
    m_backend = nullptr;
    // m_rec is replaced in place before the new state takes a factory pointing at it. cleanup has
    // already destroyed the previous state, so nothing still writes here.
    m_rec = Recorded{};
    m_state = std::make_unique<KeepAwakeState>(m_rec.factory(), KeepAwakeTiming{40ms});
}

void TestKeepAwake::cleanup() {
    m_state.reset();
    if (m_screenSaver || m_login1) {
        // The bus connection is shared by the whole process and outlives the test. Paths and names
        // are given back here so that the next registerFakes can claim them for its own objects.
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        delete m_screenSaver;
        delete m_login1;
        m_screenSaver = nullptr;
        m_login1 = nullptr;
    }
}

void TestKeepAwake::appliedValue_data() {
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("cast");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("neither") << false << false << quint32(0x80000000u);
    QTest::newRow("window only") << true << false << quint32(0x80000003u);
    // Cast adds 0x40 to the playing value, turning 0x80000003 into 0x80000043, and local playback
    // on top of it changes nothing, so the last two rows expect the same.
    QTest::newRow("cast only") << false << true << quint32(0x80000043u);
    QTest::newRow("both") << true << true << quint32(0x80000043u);
}

void TestKeepAwake::appliedValue() {
    QFETCH(bool, local);
    QFETCH(bool, cast);
    QFETCH(quint32, expected);
    WindowsKeepAwakeService owner(*m_state);
    // Cast is set first, so in the cast-only row the later false for local playback also has to
    // leave the cast value standing.
    owner.setCastActive(cast);
    owner.setLocalPlaybackActive(local);
    QCOMPARE(m_state->lastAppliedState(), std::optional<quint32>(expected));
    QCOMPARE(m_state->pulseRunning(), local || cast);
}

void TestKeepAwake::firstApplyWithNothingPlayingStillCalls() {
    QCOMPARE(m_state->lastAppliedState(), std::nullopt);
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(false);
    QCOMPARE(m_rec.calls, (QList<quint32>{0x80000000u}));
    QVERIFY(!m_state->pulseRunning());
}

void TestKeepAwake::playingTwiceMakesOneCallAndOnePulse() {
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(true);
    owner.setLocalPlaybackActive(true);
    // The first report gives the standing value and an immediate pulse; the repeat adds neither.
    // No events are processed here, so a timer tick cannot add a third entry.
    QCOMPARE(m_rec.calls, (QList<quint32>{0x80000003u, 0x00000003u}));
}

void TestKeepAwake::castOverLocalThenBack() {
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(true);
    owner.setCastActive(true);
    owner.setCastActive(false);
    // Each change of the standing value adds one call, but only the start of playback sends a
    // pulse at once: the pulse keeps running through both cast changes.
    QCOMPARE(m_rec.calls, (QList<quint32>{0x80000003u, 0x00000003u, 0x80000043u, 0x80000003u}));
    QVERIFY(m_state->pulseRunning());
}

void TestKeepAwake::releaseAllAppliesOnceThenNothing() {
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(true);
    owner.setCastActive(true);
    m_rec.calls.clear();
    owner.releaseAll();
    QCOMPARE(m_rec.calls, (QList<quint32>{0x80000000u}));
    QVERIFY(!m_state->pulseRunning());
    QVERIFY(!owner.localPlaybackActive());
    QVERIFY(!owner.castActive());
    owner.releaseAll();
    QCOMPARE(m_rec.calls.size(), 1);
}

void TestKeepAwake::backendMadeOnFirstApply() {
    WindowsKeepAwakeService owner(*m_state);
    QCOMPARE(m_rec.backendsMade, 0);
    owner.setLocalPlaybackActive(true);
    owner.releaseAll();
    owner.setCastActive(true);
    QCOMPARE(m_rec.backendsMade, 1);
}

void TestKeepAwake::pulseRunsWhilePlayingOnly() {
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(true);
    // One pulse comes at once and the rest from the 40 ms timer, so four need about 120 ms.
    QVERIFY(test::waitUntil([&] { return m_rec.calls.count(0x00000003u) >= 4; }));
    // Every pulse is the one-time reset, never a continuous value.
    QCOMPARE(m_rec.calls.count(0x80000003u), 1);
    owner.setLocalPlaybackActive(false);
    QVERIFY(!m_state->pulseRunning());
    const qsizetype pulses = m_rec.calls.count(0x00000003u);
    QTest::qWait(200);
    QCOMPARE(m_rec.calls.count(0x00000003u), pulses);
}

void TestKeepAwake::ownersHoldIndependently() {
    // The next episode's screen starts before the old one's end of stream and dispose arrive.
    auto first = std::make_unique<WindowsKeepAwakeService>(*m_state);
    WindowsKeepAwakeService next(*m_state);
    first->setLocalPlaybackActive(true);
    next.setLocalPlaybackActive(true);
    // The old owner lets go in three ways, by flag, by releaseAll and by destruction, and none of
    // them may add a call while the other owner still plays.
    first->setLocalPlaybackActive(false);
    first->releaseAll();
    first.reset();
    QCOMPARE(m_rec.calls, (QList<quint32>{0x80000003u, 0x00000003u}));
    QVERIFY(m_state->pulseRunning());
    QCOMPARE(m_state->activeOwnerCount(), 1);
    next.releaseAll();
    QCOMPARE(m_rec.calls.last(), 0x80000000u);
    QVERIFY(!m_state->pulseRunning());
}

void TestKeepAwake::castOwnerAloneKeepsHold() {
    WindowsKeepAwakeService player(*m_state);
    WindowsKeepAwakeService castSession(*m_state);
    player.setLocalPlaybackActive(true);
    castSession.setCastActive(true);
    player.setLocalPlaybackActive(false);
    player.releaseAll();
    QCOMPARE(m_state->lastAppliedState(), std::optional<quint32>(0x80000043u));
    QVERIFY(m_state->pulseRunning());
    castSession.setCastActive(false);
    QCOMPARE(m_state->lastAppliedState(), std::optional<quint32>(0x80000000u));
}

void TestKeepAwake::destroyedOwnerGivesUpItsHold() {
    {
        WindowsKeepAwakeService owner(*m_state);
        owner.setCastActive(true);
    }
    QCOMPARE(m_rec.calls.last(), 0x80000000u);
    QVERIFY(!m_state->pulseRunning());
    // An owner that never held anything makes no call when it goes.
    const qsizetype before = m_rec.calls.size();
    { WindowsKeepAwakeService idle(*m_state); }
    QCOMPARE(m_rec.calls.size(), before);
}

// The owner is destroyed at the end of the function, after the state, so its methods and its
// destructor both have to cope with the state being gone. The calls are still readable because
// m_rec belongs to the fixture.
void TestKeepAwake::ownerOutlivingStateIsHarmless() {
    WindowsKeepAwakeService owner(*m_state);
    owner.setLocalPlaybackActive(true);
    m_state.reset();
    // The standing request ended with the state.
    QCOMPARE(m_rec.calls.last(), 0x80000000u);
    owner.setCastActive(true);
    owner.releaseAll();
    QCOMPARE(m_rec.calls.last(), 0x80000000u);
}

// ---- freedesktop layer ------------------------------------------------------------------

bool TestKeepAwake::hasPrivateBus() const {
    // Both conditions matter: after a failed start of dbus-run-session the address may still be
    // that of the user's own bus, but the flag then no longer reads 1.
    return qgetenv(kPrivateBusFlag) == "1" &&
           !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// A failed QVERIFY returns from this function only, which is why REQUIRE_PRIVATE_BUS checks
// currentTestFailed afterwards. The members are set before the first registration so cleanup can
// free both fakes after a failure part-way.
void TestKeepAwake::registerFakes() {
    auto bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    m_screenSaver = new FakeScreenSaver;
    m_login1 = new FakeLogin1;
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_screenSaver,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), m_login1,
                               QDBusConnection::ExportAllSlots));
    // The names are claimed last, so a client that can find the service by name also finds its
    // object in place.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
}

// Only the two addresses are set; everything else keeps the config type's defaults, which have to
// match the names registerFakes claims.
platform::DbusKeepAwakeConfig TestKeepAwake::busConfig() const {
    platform::DbusKeepAwakeConfig config;
    // The fake login1 lives on the private session bus, standing in for the system bus.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    config.sessionBusAddress = address;
    config.systemBusAddress = address;
    return config;
}

std::unique_ptr<KeepAwakeState> TestKeepAwake::dbusState(std::chrono::milliseconds pulse) {
    const auto config = busConfig();
    // The factory runs when the state applies its first value, so m_backend stays null until then.
    // The raw pointer is good only as long as the returned state lives.
    return std::make_unique<KeepAwakeState>(
        [this, config] {
            auto backend = std::make_unique<CountingDbusBackend>(config);
            m_backend = backend.get();
            return backend;
        },
        KeepAwakeTiming{pulse});
}

// Waits until everything the backend has sent is in and answered: a pulse handed on after
// this point has reached the fake screen saver, so has every call sent on that connection
// before it, and no Inhibit is waiting for its answer. Needs the pulse running.
bool TestKeepAwake::settled() {
    if (!m_backend) {
        return false;
    }
    // Answers first: handling one may send a release, which the pulse after it then follows.
    if (!test::waitUntil([&] { return !m_backend->busy(); })) {
        return false;
    }
    // Pulses up to here may have gone out before the last answer was handled, so one more is
    // demanded. With 3 sent so far, the wait ends once a fourth has gone out, the fake has seen
    // all of them and no answer is pending.
    const int sentBefore = m_backend->pulses;
    return test::waitUntil([&] {
        return m_backend->pulses > sentBefore && m_screenSaver->activity == m_backend->pulses &&
               !m_backend->busy();
    });
}

void TestKeepAwake::dbusTwoOwnersInTurnKeepHold() {
    REQUIRE_PRIVATE_BUS();
    auto state = dbusState(50ms);
    auto first = std::make_unique<WindowsKeepAwakeService>(*state);
    first->setLocalPlaybackActive(true);
    QVERIFY(test::waitUntil([&] { return m_screenSaver->active.size() == 1; }));
    QVERIFY(test::waitUntil([&] { return m_login1->activeHolds() == 1; }));
    QCOMPARE(m_screenSaver->lastApplication, QStringLiteral("Corvane"));
    QCOMPARE(m_login1->lastCall,
             (QStringList{"sleep:idle", "Corvane", "Reproducao de video", "block"}));

    WindowsKeepAwakeService next(*state);
    next.setLocalPlaybackActive(true);
    first->setLocalPlaybackActive(false);  // the old screen's end of stream
    first->releaseAll();                   // and its dispose
    first.reset();
    // Checking that nothing happened needs a point by which a stray release would have arrived;
    // settled gives that point, and the counts are read after it.
    QVERIFY(settled());
    QCOMPARE(m_screenSaver->inhibits, 1);
    QCOMPARE(m_screenSaver->uninhibits, 0);
    QCOMPARE(m_login1->inhibits, 1);
    QCOMPARE(m_login1->activeHolds(), 1);

    next.releaseAll();
    QVERIFY(test::waitUntil([&] { return m_screenSaver->uninhibits == 1; }));
    QVERIFY(m_screenSaver->active.isEmpty());
    QCOMPARE(m_screenSaver->unknownCookies, 0);
    QVERIFY(test::waitUntil([&] { return m_login1->activeHolds() == 0; }));
}

// One owner ends just before another starts, so the hold may be released and taken again. How many
// Inhibit calls that takes depends on timing, so only the holds left standing are checked, not the
// number of requests.
void TestKeepAwake::dbusEndThenStartEndsHeld() {
    REQUIRE_PRIVATE_BUS();
    auto state = dbusState(50ms);
    WindowsKeepAwakeService first(*state);
    WindowsKeepAwakeService next(*state);
    first.setLocalPlaybackActive(true);
    QVERIFY(test::waitUntil([&] { return m_screenSaver->active.size() == 1; }));
    first.setLocalPlaybackActive(false);
    next.setLocalPlaybackActive(true);
    first.releaseAll();
    // Whether the release went out before the first answer came back or not, one hold stands.
    QVERIFY(settled());
    QCOMPARE(m_screenSaver->active.size(), 1);
    QCOMPARE(m_login1->activeHolds(), 1);
    QCOMPARE(m_screenSaver->unknownCookies, 0);
}

void TestKeepAwake::dbusCastAloneKeepsHold() {
    REQUIRE_PRIVATE_BUS();
    auto state = dbusState(50ms);
    WindowsKeepAwakeService player(*state);
    player.setCastActive(true);
    player.setLocalPlaybackActive(false);  // local playback paused for the cast
    QVERIFY(test::waitUntil(
        [&] { return m_screenSaver->active.size() == 1 && m_login1->activeHolds() == 1; }));
    QVERIFY(settled());
    // A brief release and renewed hold would leave the same active counts, so the absence of any
    // UnInhibit is checked too.
    QCOMPARE(m_screenSaver->uninhibits, 0);
    player.setCastActive(false);
    QVERIFY(test::waitUntil(
        [&] { return m_screenSaver->active.isEmpty() && m_login1->activeHolds() == 0; }));
}

void TestKeepAwake::dbusPulseSimulatesActivity() {
    REQUIRE_PRIVATE_BUS();
    auto state = dbusState(50ms);
    WindowsKeepAwakeService owner(*state);
    owner.setLocalPlaybackActive(true);
    // One at once, then one per tick.
    QVERIFY(test::waitUntil([&] { return m_screenSaver->activity >= 4; }));
    owner.releaseAll();
    QVERIFY(test::waitUntil([&] { return m_screenSaver->active.isEmpty(); }));
    // The release went out after the last pulse on the same connection, so once it has arrived no
    // earlier pulse can still be on its way.
    const int pulses = m_screenSaver->activity;
    QTest::qWait(250);
    QCOMPARE(m_screenSaver->activity, pulses);
}

void TestKeepAwake::dbusReleaseWhileInhibitPending() {
    REQUIRE_PRIVATE_BUS();
    auto state = dbusState();
    WindowsKeepAwakeService owner(*state);
    // No event is processed in between: both Inhibit answers arrive after the release.
    owner.setLocalPlaybackActive(true);
    owner.releaseAll();
    // The cookie is unknown when the release is asked for, so UnInhibit has to be sent once the
    // answer brings it. Exactly one UnInhibit and one closed pipe show that neither late answer
    // left a hold behind.
    QVERIFY(test::waitUntil([&] {
        return m_screenSaver->inhibits == 1 && m_screenSaver->uninhibits == 1 &&
               m_login1->inhibits == 1 && m_login1->activeHolds() == 0;
    }));
    QVERIFY(m_screenSaver->active.isEmpty());
    QCOMPARE(m_screenSaver->unknownCookies, 0);
}

void TestKeepAwake::dbusNoBusLogsOnceAndCarriesOn() {
    test::LogCapture log;
    platform::DbusKeepAwakeConfig config;
    config.sessionBusAddress = QStringLiteral("unix:path=/nonexistent/corvane-test-bus");
    config.systemBusAddress = QStringLiteral("unix:path=/nonexistent/corvane-test-bus");
    // The 20 ms pulse and the 60 ms wait give about three ticks a round, on top of the calls from
    // three rounds; the warnings must still not repeat.
    KeepAwakeState state(
        [config] { return std::make_unique<platform::DbusKeepAwakeBackend>(config); },
        KeepAwakeTiming{20ms});
    WindowsKeepAwakeService owner(state);
    for (int i = 0; i < 3; ++i) {
        owner.setLocalPlaybackActive(true);
        owner.setCastActive(true);
        QTest::qWait(60);  // pulses on a missing bus too
        owner.releaseAll();
    }
    const QStringList warnings = log.lines().filter(QStringLiteral("keep-awake unavailable"));
    QCOMPARE(warnings.size(), 2);  // once per bus
    QVERIFY(warnings.filter(QStringLiteral("no session bus")).size() == 1);
    QVERIFY(warnings.filter(QStringLiteral("no system bus")).size() == 1);
}

void TestKeepAwake::dbusMissingServiceLogsOnce() {
    REQUIRE_PRIVATE_BUS();
    test::LogCapture log;
    auto config = busConfig();
    config.screenSaverService = QStringLiteral("org.example.NoScreenSaver");
    // The backend is driven directly, without a KeepAwakeState, so no pulse adds calls and the
    // held flags can be read.
    platform::DbusKeepAwakeBackend backend(config);
    for (int i = 0; i < 3; ++i) {
        backend.setExecutionState(0x80000003u);
        QVERIFY(test::waitUntil([&] { return !backend.busy(); }));
        QVERIFY(!backend.screenSaverHeld());
        QVERIFY(backend.sleepHeld());  // login1 is there
        backend.setExecutionState(0x80000000u);
    }
    QCOMPARE(log.lines().filter(QStringLiteral("keep-awake unavailable")).size(), 1);
    QCOMPARE(m_screenSaver->inhibits, 0);
    QCOMPARE(m_login1->inhibits, 3);
    QVERIFY(test::waitUntil([&] { return m_login1->activeHolds() == 0; }));
}

// The child of dbusQuitWhilePlayingReleases: the process's own state on the platform layer,
// with an owner still playing when the application quits.
int runQuitWhilePlaying(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Deleting the owner would give up its hold by itself; leaving it alive makes the quitting
    // application responsible for the release.
    auto* owner = new WindowsKeepAwakeService;  // left standing on purpose
    owner->setLocalPlaybackActive(true);
    QTimer::singleShot(500ms, &app, &QCoreApplication::quit);
    return app.exec();
}

// A separate process is needed because the release under test happens as an application quits, and
// this one must go on serving the fakes.
void TestKeepAwake::dbusQuitWhilePlayingReleases() {
    REQUIRE_PRIVATE_BUS();
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    // The fake login1 is on the private bus; the child takes it for its system bus.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-while-playing")});
    QVERIFY(child.waitForStarted());
    // The fakes answer from this event loop, so wait without blocking it.
    QVERIFY(test::waitUntil([&] { return child.state() == QProcess::NotRunning; }));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The child may be gone before its last message has been handled here, so the release is
    // awaited rather than read at once.
    QVERIFY(test::waitUntil([&] { return m_screenSaver->uninhibits == 1; }));
    QCOMPARE(m_screenSaver->inhibits, 1);
    QVERIFY(m_screenSaver->active.isEmpty());
    QCOMPARE(m_login1->inhibits, 1);
    QCOMPARE(m_login1->activeHolds(), 0);
}

int main(int argc, char** argv) {
    // Handled before anything else: the child inherits the bus flag, and Qt Test would not know
    // this argument.
    if (argc > 1 && qstrcmp(argv[1], "--quit-while-playing") == 0) {
        return runQuitWhilePlaying(argc, argv);
    }
    // The flag is set before the exec so the second run finds it and goes on to the tests instead
    // of starting yet another bus.
    if (qEnvironmentVariableIsEmpty(kPrivateBusFlag)) {
        qputenv(kPrivateBusFlag, "1");
        // The arguments are passed through: tst dbusCastAloneKeepsHold becomes dbus-run-session --
        // tst dbusCastAloneKeepsHold. On success execvp does not return, so what follows the call
        // runs only when the program could not be started.
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) {
            args.push_back(argv[i]);
        }
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        // Not there: run without a private bus; the bus tests say so and skip.
        qputenv(kPrivateBusFlag, "unavailable");
    }
    QCoreApplication app(argc, argv);
    TestKeepAwake test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keep_awake.moc"
