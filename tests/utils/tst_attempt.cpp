// A call awaited into an outcome (its value, or its failure and the failure's text), and a
// screen's busy action: the flag, the feedback line and the change signals in their order,
// and nothing changed once the screen is gone or disposed.

#include <QObject>
#include <QTest>

#include <QCoroTimer>
#include <stdexcept>

#include "controller/attempt.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// Sleeping first makes the task suspend, so the caller gets it unfinished and the rest runs from
// the event loop.
QCoro::Task<int> later(int value) {
    co_await QCoro::sleepFor(5ms);
    co_return value;
}

QCoro::Task<void> laterVoid(bool* ran) {
    co_await QCoro::sleepFor(5ms);
    *ran = true;
}

QCoro::Task<int> laterFailure(std::exception_ptr failure) {
    co_await QCoro::sleepFor(5ms);
    std::rethrow_exception(failure);
}

// What the screen showed at one change signal.
struct Seen {
    bool busy;
    std::optional<QString> feedback;
    bool operator==(const Seen&) const = default;
};

// QCOMPARE finds this through the argument's namespace, so a mismatch prints the values. "(none)"
// keeps a cleared line apart from an empty one.
char* toString(const Seen& seen) {
    return QTest::toString(QStringLiteral("busy %1, feedback %2")
                               .arg(seen.busy)
                               .arg(seen.feedback.value_or(QStringLiteral("(none)"))));
}

// A minimal owner for BusyActions, which is given the flag, the feedback and the disposed mark as
// member pointers. Each changed signal appends a snapshot to seen; the connection is direct, so
// the values are those at the moment of the emit, and seen keeps their order.
class Screen : public QObject {
    Q_OBJECT
public:
    Screen() {
        connect(this, &Screen::changed, this, [this] { seen.append({busy, feedback}); });
    }
    bool busy = false;
    bool disposed = false;
    // Starts with a text so that the clearing at the start of an action shows up in the first
    // snapshot.
    std::optional<QString> feedback = QStringLiteral("antes");
    QList<Seen> seen;
    BusyActions<Screen> actions{this, &Screen::feedback, &Screen::disposed};
Q_SIGNALS:
    void changed();
};

}  // namespace

Q_DECLARE_METATYPE(std::exception_ptr)

class TestAttempt : public QObject {
    Q_OBJECT
private slots:
    void valueAndVoid() {
        const Outcome<int> value = test::runTask(attempt(later(7)));
        QVERIFY(value.ok());
        QCOMPARE(*value, 7);
        QVERIFY(!value.failure());

        bool ran = false;
        const Outcome<void> done = test::runTask(attempt(laterVoid(&ran)));
        QVERIFY(done.ok());
        QVERIFY(ran);
    }

    void failureText_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("gateway message") << std::make_exception_ptr(ApiBusinessException(
                                                QStringLiteral("Titulo nao encontrado.")))
                                         << QStringLiteral("Titulo nao encontrado.");
        // The text of a foreign exception is not shown: "socket closed" gives way to the general
        // message, while the gateway exception above gives its own.
        QTest::newRow("anything else")
            << std::make_exception_ptr(std::runtime_error("socket closed"))
            << QString::fromUtf8(ApiException::kUnexpected);
    }

    void failureText() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, text);
        const Outcome<int> outcome = test::runTask(attempt(laterFailure(failure)));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.errorText(), text);
        // The failure itself is kept for the places that tell kinds apart.
        QCOMPARE(outcome.failure(), failure);
        // The match includes derived types, so ApiBusinessException counts as an ApiException. The
        // tag is a char pointer, and QByteArray makes == compare the characters.
        QCOMPARE(failedWith<ApiException>(outcome),
                 QTest::currentDataTag() == QByteArray("gateway message"));
        QVERIFY(failedWith<std::runtime_error>(outcome));  // both rows derive from it
        // A success matches no type, not even the base class std::exception.
        QVERIFY(!failedWith<std::exception>(test::runTask(attempt(later(1)))));
    }

    // busyAtDone is what the callbacks see: with the flag lowered first they find it false,
    // otherwise still true. Neither order changes the final text.
    void actionSuccessAndFailure_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("flagFirst");
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<bool>("busyAtDone");
        QTest::newRow("success") << false << false << "Feito: 7" << true;
        QTest::newRow("success, flag down first") << false << true << "Feito: 7" << false;
        QTest::newRow("failure") << true << false << "Sem rede." << true;
        QTest::newRow("failure, flag down first") << true << true << "Sem rede." << false;
    }

    void actionSuccessAndFailure() {
        QFETCH(bool, fails);
        QFETCH(bool, flagFirst);
        QFETCH(QString, feedback);
        QFETCH(bool, busyAtDone);
        Screen screen;
        std::optional<Seen> atEnd;
        auto call = [fails] {
            return fails ? laterFailure(std::make_exception_ptr(
                               ApiConnectionException(QStringLiteral("Sem rede."))))
                         : later(7);
        };
        auto done = [&](int value) {
            atEnd = Seen{screen.busy, screen.feedback};
            return QStringLiteral("Feito: %1").arg(value);
        };
        auto failed = [&](const std::exception_ptr&) {
            atEnd = Seen{screen.busy, screen.feedback};
        };
        test::runTask(
            screen.actions.run(&Screen::busy, call, done, failed,
                               flagFirst ? BusyEnds::BeforeFeedback : BusyEnds::AfterFeedback));
        // Both orders give exactly two signals: flag up with the line cleared, then flag down with
        // the text. Lowering the flag early emits nothing of its own, so the order shows only in
        // atEnd.
        const QList<Seen> expected{{true, std::nullopt}, {false, feedback}};
        QCOMPARE(screen.seen, expected);
        // What a success or a failure changes sees the line still clear.
        QVERIFY(atEnd);
        QCOMPARE(*atEnd, (Seen{busyAtDone, std::nullopt}));
    }

    void actionWithoutValueOrText() {
        Screen screen;
        bool ran = false;
        // A step that returns nothing may write the feedback itself; run keeps that text and still
        // emits the final change.
        test::runTask(screen.actions.run(
            &Screen::busy, [&] { return laterVoid(&ran); },
            [&] { screen.feedback = QStringLiteral("pelo passo"); }));
        QVERIFY(ran);
        const QList<Seen> expected{{true, std::nullopt}, {false, QStringLiteral("pelo passo")}};
        QCOMPARE(screen.seen, expected);
    }

    void callFailingBeforeItsTask() {
        Screen screen;
        // There is no co_await or co_return in this lambda, so it is a plain function that throws
        // when called, before any task exists. run still has to lower the flag and show the text.
        auto call = []() -> QCoro::Task<int> { throw ApiException(QStringLiteral("Recusado.")); };
        test::runTask(screen.actions.run(&Screen::busy, call, [](int) { return QString(); }));
        QCOMPARE(screen.seen.last(), (Seen{false, QStringLiteral("Recusado.")}));
    }

    void ownerGoneOrDisposedChangesNothing_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("owner gone") << true;
        QTest::newRow("disposed") << false;
    }

    void ownerGoneOrDisposedChangesNothing() {
        QFETCH(bool, deleted);
        auto* screen = new Screen;
        bool called = false;
        bool stepRan = false;
        QCoro::Task<void> action = screen->actions.run(
            &Screen::busy,
            [&] {
                called = true;
                return later(1);
            },
            [&](int) {
                stepRan = true;
                return QStringLiteral("Feito.");
            },
            [&](const std::exception_ptr&) { stepRan = true; });
        // The action has run up to its timer by the time run returns, so the owner goes away while
        // the call is still pending.
        QVERIFY(called);
        if (deleted) {
            delete screen;
            screen = nullptr;
        } else {
            screen->disposed = true;
        }
        // The lambdas capture locals by reference, so the action is driven to its end here, before
        // those leave scope. In the deleted case it must finish without touching the freed screen.
        test::runTask(std::move(action));
        QVERIFY(!stepRan);
        if (screen) {
            // Only the starting signal was recorded, and busy stays true: after disposal not even
            // the flag is lowered.
            const QList<Seen> expected{{true, std::nullopt}};
            QCOMPARE(screen->seen, expected);
            QVERIFY(screen->busy);
            delete screen;
        }
    }
};

QTEST_GUILESS_MAIN(TestAttempt)
#include "tst_attempt.moc"
