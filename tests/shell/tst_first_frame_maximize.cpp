// The after-first-frame sequence: show, maximise, focus, spaced by the timing, once per process.

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>

#include "platform/window_shell.h"
#include "player_app.h"
#include "test_env.h"

using namespace std::chrono_literals;
using corvane::PlayerApp;
using corvane::WindowShell;

// The sequence runs once per process, so this program has a single test: a second one could not
// start it again. The actions are wrapped to note their time, and the order and the gaps are
// checked from those notes.
class TestFirstFrameMaximize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterFirstFrame();
};

void TestFirstFrameMaximize::runsOnceAfterFirstFrame() {
    QQuickWindow window;
    window.resize(1280, 720);
    // The shell works on the window it has been given, so it must be set before the actions run.
    WindowShell::instance()->setWindow(&window);

    struct Step {
        QString name;
        qint64 at;
    };
    QList<Step> steps;
    QElapsedTimer clock;
    qint64 firstFrameAt = -1;
    connect(&window, &QQuickWindow::frameSwapped, this, [&] {
        if (firstFrameAt < 0)
            firstFrameAt = clock.elapsed();
    });

    auto record = [&](const QString& name, std::function<void()> action) {
        // The name and the action are copied, since the wrapper is called long after record() has
        // returned. The time is noted before the action, so a slow action does not shift its own
        // step.
        return [&steps, &clock, name, action] {
            steps.append({name, clock.elapsed()});
            action();
        };
    };
    auto* shell = WindowShell::instance();
    const corvane::FirstFrameTiming timing{120ms, 120ms, 120ms};
    corvane::FirstFrameActions actions{record("show", [shell] { shell->show(); }),
                                       record("maximize", [shell] { shell->maximize(); }),
                                       record("focus", [shell] { shell->focus(); })};

    QVERIFY(!PlayerApp::firstFrameSequenceScheduled());
    clock.start();
    QVERIFY(PlayerApp::maximizeAfterFirstFrame(&window, timing, actions));
    // A rebuilt root schedules nothing more.
    QVERIFY(!PlayerApp::maximizeAfterFirstFrame(&window, timing, actions));
    QVERIFY(PlayerApp::firstFrameSequenceScheduled());

    // Nothing happens before the first frame.
    QTest::qWait(200);
    QVERIFY(steps.isEmpty());

    window.show();
    // Showing the window brings the first frame, which sets the steps going.
    QVERIFY(corvane::test::waitUntil([&] { return steps.size() == 3; }));
    QVERIFY(firstFrameAt >= 0);

    QCOMPARE(steps.at(0).name, QStringLiteral("show"));
    QCOMPARE(steps.at(1).name, QStringLiteral("maximize"));
    QCOMPARE(steps.at(2).name, QStringLiteral("focus"));
    // Each gap is set to 120 ms and 110 is accepted, because a coarse Qt timer may fire slightly
    // early and the clock counts whole milliseconds.
    QVERIFY2(steps.at(0).at - firstFrameAt >= 110,
             qPrintable(QString::number(steps.at(0).at - firstFrameAt)));
    QVERIFY(steps.at(1).at - steps.at(0).at >= 110);
    QVERIFY(steps.at(2).at - steps.at(1).at >= 110);
    QVERIFY(window.windowStates() & Qt::WindowMaximized);
    QVERIFY(shell->isMaximized());

    // Later frames start nothing again.
    window.requestUpdate();
    QTest::qWait(500);
    QCOMPARE(steps.size(), 3);
    // The window is a local, so the shell has to let go of it before it is destroyed.
    WindowShell::instance()->setWindow(nullptr);
}

QTEST_MAIN(TestFirstFrameMaximize)
#include "tst_first_frame_maximize.moc"
