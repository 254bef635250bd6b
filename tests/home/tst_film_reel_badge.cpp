// The film-reel badge over the home screen: shown after the first frame, compacted, then
// settled; hover enlarges it only once compact; a badge that goes before its timers have
// run leaves nothing behind.

#include <QtTest>

#include "home_fixture.h"
#include "widget/film_reel_badge_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

FilmReelBadgeTimings shortTimings() {
    FilmReelBadgeTimings timings;
    timings.showDelay = std::chrono::milliseconds(30);
    timings.compactDelay = std::chrono::milliseconds(250);
    timings.settleDelay = std::chrono::milliseconds(60);
    return timings;
}

}  // namespace

class TestFilmReelBadge : public HomeScreenTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_film_reel_badge"); }
    void init() { startHomeCase(); }
    void cleanup() {
        FilmReelBadgeTimings::standard() = FilmReelBadgeTimings{};
        endHomeCase();
    }

    void theStandardLife() {
        const FilmReelBadgeTimings standard;
        QCOMPARE(standard.showDelay, std::chrono::milliseconds(180));
        QCOMPARE(standard.compactDelay, std::chrono::milliseconds(8000));
        QCOMPARE(standard.settleDelay, std::chrono::milliseconds(620));

        FilmReelBadgeState badge(shortTimings());
        QVERIFY(!badge.shown());
        QVERIFY(badge.large());
        QVERIFY(!badge.pending());
        badge.firstFrameShown();
        QVERIFY(badge.pending());
        QTRY_VERIFY(badge.shown());
        QVERIFY(!badge.compact());
        // Hovering before it has compacted changes nothing.
        QSignalSpy changes(&badge, &FilmReelBadgeState::changed);
        badge.setHovered(true);
        QVERIFY(!badge.hovered());
        QVERIFY(badge.large());
        QCOMPARE(changes.count(), 0);
        badge.setHovered(false);

        QTRY_VERIFY(badge.compact());
        QVERIFY(!badge.large());
        QVERIFY(!badge.settled());
        QTRY_VERIFY(badge.settled());
        QVERIFY(!badge.pending());

        // Once compact the pointer makes it large until it leaves.
        badge.setHovered(true);
        QVERIFY(badge.large());
        badge.setHovered(false);
        QVERIFY(!badge.large());
    }

    void theFirstFrameStartsItOnce() {
        FilmReelBadgeState badge(shortTimings());
        badge.firstFrameShown();
        QTRY_VERIFY(badge.shown());
        QTRY_VERIFY(badge.compact());
        QTRY_VERIFY(badge.settled());
        QVERIFY(!badge.pending());
        badge.firstFrameShown();
        QVERIFY(!badge.pending());
        QVERIFY(badge.compact());
    }

    // Leaving before the show delay: the pending timer is stopped, nothing changes later.
    void leavingEarlyFiresNoTimer_data() {
        QTest::addColumn<int>("phase");
        QTest::newRow("before it shows") << 0;
        QTest::newRow("before it compacts") << 1;
    }
    void leavingEarlyFiresNoTimer() {
        QFETCH(int, phase);
        FilmReelBadgeTimings timings = shortTimings();
        timings.showDelay = std::chrono::milliseconds(180);
        auto badge = std::make_unique<FilmReelBadgeState>(timings);
        QSignalSpy changes(badge.get(), &FilmReelBadgeState::changed);
        badge->firstFrameShown();
        if (phase == 1) {
            QTRY_VERIFY(badge->shown());
        }
        const int seen = changes.count();
        badge->dispose();
        QVERIFY(!badge->pending());
        QCOMPARE(badge->compact(), false);
        QCOMPARE(changes.count(), seen);
        badge.reset();
    }

    // In the home screen, with the pointer.
    void theHomeBadgeGrowsUnderThePointerOnceCompact() {
        FilmReelBadgeTimings::standard() = shortTimings();
        auto* home = openHome();
        QVERIFY(home);
        auto* badge = item(home, QStringLiteral("filmReelBadgeSlot"));
        QVERIFY(badge);
        // A new window may start with the pointer in its corner, over the large badge.
        moveAway();
        QTRY_VERIFY(!badge->property("pointerOver").toBool());
        auto* state = badge->property("badgeState").value<FilmReelBadgeState*>();
        QVERIFY(state);
        QTRY_VERIFY(state->shown());
        QTRY_VERIFY(state->compact());
        QTRY_COMPARE(badge->height(), 64.0);
        QCOMPARE(badge->width(), 96.0);
        QVERIFY(hoverUntilHovered(badge, "large"));
        QTRY_COMPARE(badge->height(), 128.0);
        QCOMPARE(badge->width(), 192.0);
        moveAway();
        QTRY_VERIFY(!state->large());
        QTRY_COMPARE(badge->height(), 64.0);
    }
};

QTEST_MAIN(TestFilmReelBadge)
#include "tst_film_reel_badge.moc"
