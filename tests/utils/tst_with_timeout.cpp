// The time limit around a task: the result within it, a failure within it, and the
// limit running out while the work goes on to its end.

#include <QTest>

#include <QCoroTimer>

#include "run_task.h"
#include "utils/with_timeout.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> slowValue(std::chrono::milliseconds delay, int value, bool* finished) {
    co_await QCoro::sleepFor(delay);
    if (finished) {
        *finished = true;
    }
    co_return value;
}

QCoro::Task<int> slowFailure(std::chrono::milliseconds delay) {
    co_await QCoro::sleepFor(delay);
    throw std::runtime_error("broken");
}

}  // namespace

class TestWithTimeout : public QObject {
    Q_OBJECT
private slots:
    void valueWithinLimit() {
        QCOMPARE(test::runTask(withTimeout(slowValue(20ms, 7, nullptr), 500ms)), 7);
    }

    void failureWithinLimitPassesThrough() {
        bool caught = false;
        try {
            test::runTask(withTimeout(slowFailure(20ms), 500ms));
        } catch (const std::runtime_error& e) {
            caught = QString::fromUtf8(e.what()) == "broken";
        }
        QVERIFY(caught);
    }

    void limitRunsOutAndWorkContinues() {
        bool finished = false;
        QString text;
        try {
            test::runTask(withTimeout(slowValue(300ms, 1, &finished), 50ms));
        } catch (const TimeLimitError& e) {
            text = QString::fromUtf8(e.what());
        }
        QVERIFY(text.contains("timeout"));
        QVERIFY(!finished);
        QVERIFY(test::waitUntil([&] { return finished; }));
    }

    void alreadyFinishedTask() {
        auto ready = []() -> QCoro::Task<int> { co_return 3; };
        QCOMPARE(test::runTask(withTimeout(ready(), 10ms)), 3);
    }
};

QTEST_GUILESS_MAIN(TestWithTimeout)
#include "tst_with_timeout.moc"
