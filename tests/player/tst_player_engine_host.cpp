// The player screen's engine host alone (engine headless: vo=null, ao=null): the engine
// starts with the player's cache settings, a call still waiting for libmpv when the engine
// is released gets its answer before the engine goes, and a released engine leaves a fresh
// spare for the next screen.

#include <QMap>
#include <QPointer>
#include <QTest>

#include <QCoroTask>

#include "platform/mpv/mpv_engine.h"
#include "run_task.h"
#include "view/player/player_engine_host.h"

using namespace corvane;
using namespace corvane::test;

class TestPlayerEngineHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cache settings are options given before libmpv starts: they hold as soon as the
    // engine exists, with no request sent after it.
    void startsWithCacheSettings() {
        const MpvOptions headless{{QStringLiteral("vo"), QStringLiteral("null")},
                                  {QStringLiteral("ao"), QStringLiteral("null")}};
        MpvEngine reference(headless);
        MpvEngine untouched(headless);
        QMap<QString, QString> expected;
        for (const auto& [name, value] : MpvEngine::playerCacheOptions()) {
            QVERIFY(runTask(reference.setPropertyString(name, value)));
            expected[name] = reference.propertyString(name);
            QVERIFY2(!expected[name].isEmpty(), qPrintable(name));
            QVERIFY2(untouched.propertyString(name) != expected[name],
                     qPrintable(name + " is libmpv's default already"));
        }
        PlayerEngineHost host;
        host.create(false, {});
        QVERIFY(host.engine());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(host.engine()->propertyString(it.key()), it.value());
        }
    }

    // A released engine is never handed on; a fresh one of the same options is made for the
    // next screen, which takes it, and a screen of other options makes its own.
    void releaseLeavesFreshSpare() {
        PlayerEngineHost first;
        first.create(false, {});
        QPointer<MpvEngine> used(first.engine());
        QVERIFY(runTask(first.callEngine([](MpvEngine& e) { return e.setVolume(30); })));
        first.release();
        QTRY_VERIFY(used.isNull());
        QTRY_VERIFY(PlayerEngineHost::hasSpare());

        PlayerEngineHost second;
        second.create(false, {});
        QVERIFY(!PlayerEngineHost::hasSpare());  // taken
        QVERIFY(second.engine());
        QCOMPARE(second.engine()->propertyString(QStringLiteral("volume")).toDouble(), 100.0);
        QCOMPARE(second.engine()->propertyString(QStringLiteral("cache")), QStringLiteral("yes"));
        second.release();
        QTRY_VERIFY(PlayerEngineHost::hasSpare());

        // Other options: the spare does not fit and a new engine is made.
        PlayerEngineHost other;
        other.create(false, {{QStringLiteral("mute"), QStringLiteral("yes")}});
        QVERIFY(!PlayerEngineHost::hasSpare());
        QCOMPARE(other.engine()->propertyString(QStringLiteral("mute")), QStringLiteral("yes"));
    }

    // The title page readies the engine a player screen with video starts with: the first
    // play takes it. A spare of other options (here a screen without video) is replaced.
    void titlePageReadiesTheFirstPlaysEngine() {
        PlayerEngineHost earlier;
        earlier.create(false, {});
        earlier.release();
        QTRY_VERIFY(PlayerEngineHost::hasSpare());

        const MpvOptions withVideo = PlayerEngineHost::engineOptions(true, {});
        QVERIFY(!PlayerEngineHost::hasSpareFor(withVideo));
        PlayerEngineHost::prepareForPlay();
        PlayerEngineHost::prepareForPlay();  // while one is on its way: nothing more
        QTRY_VERIFY(PlayerEngineHost::hasSpareFor(withVideo));

        PlayerEngineHost firstPlay;
        firstPlay.create(true, {});
        QVERIFY(firstPlay.engine());
        QVERIFY(!PlayerEngineHost::hasSpare());  // taken
        QCOMPARE(firstPlay.engine()->propertyString(QStringLiteral("cache")),
                 QStringLiteral("yes"));
    }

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
