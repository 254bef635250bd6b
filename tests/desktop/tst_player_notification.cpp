// Notification set-up: once per process, with the application's name and the "ignore"
// shortcut policy; a failure is never retried.

#include <QTest>

#include <stdexcept>

#include "service/desktop/player_notification_service.h"

using namespace corvane;

namespace {

// Checks that notification set-up is attempted once for the whole process, whatever its result.
// Several PlayerNotificationService objects share one NotificationSetupState, which asks a factory
// for the platform layer on first use and remembers success or failure. A fake layer, steered by
// this enum, records what it was given; the last test uses the platform's own layer.
enum class Outcome { Succeeds, Fails, Throws, NoSetup };

struct Calls {
    int made = 0;
    int setups = 0;
    QString name;
    // Starts at a value the test does not expect, so finding Ignore later proves the policy was
    // passed on.
    platform::NotificationShortcutPolicy policy =
        platform::NotificationShortcutPolicy::RequireCreate;
};

class FakeSetup final : public platform::NotificationSetup {
public:
    FakeSetup(Calls* calls, Outcome outcome) : m_calls(calls), m_outcome(outcome) {}
    bool setup(const QString& name, platform::NotificationShortcutPolicy policy) override {
        // Recorded before the throw, so a set-up that fails by exception still counts as an
        // attempt.
        ++m_calls->setups;
        m_calls->name = name;
        m_calls->policy = policy;
        if (m_outcome == Outcome::Throws) {
            throw std::runtime_error("no notification centre");
        }
        return m_outcome == Outcome::Succeeds;
    }

private:
    Calls* m_calls;
    Outcome m_outcome;
};

}  // namespace

class TestPlayerNotification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oncePerProcess_data();
    void oncePerProcess();
    void platformSetupNeedsTheSendersName();
};

void TestPlayerNotification::oncePerProcess_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("setups");
    QTest::newRow("success") << int(Outcome::Succeeds) << true << 1;
    QTest::newRow("failure") << int(Outcome::Fails) << false << 1;
    QTest::newRow("throwing library") << int(Outcome::Throws) << false << 1;
    // Without a layer there is nothing to set up, so no attempt is counted, yet the state still
    // has to report failure.
    QTest::newRow("no library") << int(Outcome::NoSetup) << false << 0;
}

void TestPlayerNotification::oncePerProcess() {
    QFETCH(int, outcome);
    QFETCH(bool, done);
    QFETCH(int, setups);
    Calls calls;
    NotificationSetupState state(
        [&calls, outcome]() -> std::unique_ptr<platform::NotificationSetup> {
            ++calls.made;
            if (Outcome(outcome) == Outcome::NoSetup) {
                return nullptr;
            }
            return std::make_unique<FakeSetup>(&calls, Outcome(outcome));
        });
    // Two player screens, each initialising twice.
    PlayerNotificationService first(state);
    PlayerNotificationService second(state);
    first.initialize();
    second.initialize();
    first.initialize();
    second.initialize();
    // Four initialize calls from two services lead to one factory call; a failure is remembered
    // just like a success.
    QCOMPARE(calls.made, 1);
    QCOMPARE(calls.setups, setups);
    QCOMPARE(state.setupDone(), done);
    QCOMPARE(state.setupFailed(), !done);
    // With no set-up made, name and policy still hold their starting values.
    if (setups > 0) {
        QCOMPARE(calls.name, QStringLiteral("Corvane"));
        QVERIFY(calls.policy == platform::NotificationShortcutPolicy::Ignore);
    }
}

// This platform's layer: a sender with a name is set up; one without is refused, and the
// screen's state then records the failure instead of reporting success.
void TestPlayerNotification::platformSetupNeedsTheSendersName() {
    const auto setup = platform::createPlatformNotificationSetup();
    QVERIFY(setup);
    QVERIFY(!setup->setup(QString(), platform::NotificationShortcutPolicy::Ignore));
    QVERIFY(setup->setup(QStringLiteral("Corvane"), platform::NotificationShortcutPolicy::Ignore));

    NotificationSetupState state([]() -> std::unique_ptr<platform::NotificationSetup> {
        return platform::createPlatformNotificationSetup();
    });
    // The service is a temporary and gone by the next line; the result lives in the state.
    PlayerNotificationService(state).initialize();
    QVERIFY(state.setupDone());
    QVERIFY(!state.setupFailed());
}

QTEST_GUILESS_MAIN(TestPlayerNotification)
#include "tst_player_notification.moc"
