// The player screen's engine host alone (engine headless: vo=null, ao=null): a call still
// waiting for libmpv when the engine is released gets its answer before the engine goes.

#include <QPointer>
#include <QtTest>

#include <QCoroTask>

#include "platform/mpv/mpv_engine.h"
#include "run_task.h"
#include "view/player/player_engine_host.h"

using namespace corvane;
using namespace corvane::test;

class TestPlayerEngineHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pendingCallOutlivesRelease() {
        PlayerEngineHost host;
        host.create(false, {});
        QPointer<MpvEngine> engine(host.engine());
        QVERIFY(engine);
        QCoro::Task<bool> pending = host.callEngine([](MpvEngine& e) {
            return e.setPropertyString(QStringLiteral("cache"), QStringLiteral("yes"));
        });
        host.release();
        QVERIFY(!host.engine());
        QVERIFY(engine);  // libmpv has not answered yet
        QVERIFY(runTask(std::move(pending)));
        QTRY_VERIFY(engine.isNull());
    }
};

QTEST_MAIN(TestPlayerEngineHost)
#include "tst_player_engine_host.moc"
