// The film-reel badge over the home screen: shown after the first frame, compacted, then
// settled; hover enlarges it only once compact; a badge that goes before its timers have
// run leaves nothing behind.

#include <QTest>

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

    // A badge that goes before its timers have run: nothing changes afterwards. A twin
    // badge started just after it, with the same timings, shows when the gone badge's
    // timer would have fired.
    void leavingEarlyFiresNoTimer_data() {
        QTest::addColumn<int>("phase");
        QTest::newRow("before it shows") << 0;
        QTest::newRow("before it compacts") << 1;
        QTest::newRow("before it settles") << 2;
    }
    void leavingEarlyFiresNoTimer() {
        QFETCH(int, phase);
        FilmReelBadgeTimings timings = shortTimings();
        // Long enough that the compact badge is seen before it settles.
        timings.settleDelay = std::chrono::milliseconds(300);
        FilmReelBadgeState badge(timings);
        badge.firstFrameShown();
        if (phase >= 1) {
            QTRY_VERIFY(badge.shown());
        }
        if (phase >= 2) {
            QTRY_VERIFY(badge.compact());
            QVERIFY(!badge.settled());
        }
        FilmReelBadgeState twin(timings);
        twin.firstFrameShown();
        if (phase >= 1) {
            QTRY_VERIFY(twin.shown());
        }
        if (phase >= 2) {
            QTRY_VERIFY(twin.compact());
        }
        const bool shown = badge.shown();
        const bool compact = badge.compact();
        const bool settled = badge.settled();
        QSignalSpy changes(&badge, &FilmReelBadgeState::changed);
        badge.dispose();
        QVERIFY(!badge.pending());

        // The twin's next step comes after the gone badge's would have.
        if (phase == 0) {
            QTRY_VERIFY(twin.shown());
        } else if (phase == 1) {
            QTRY_VERIFY(twin.compact());
        } else {
            QTRY_VERIFY(twin.settled());
        }
        QCOMPARE(changes.count(), 0);
        QCOMPARE(badge.shown(), shown);
        QCOMPARE(badge.compact(), compact);
        QCOMPARE(badge.settled(), settled);
        QVERIFY(!badge.pending());
    }

    // The app bar fits the window, at the minimum size too: every control lies inside it,
    // none covers another, and the settled badge covers none of them.
    void appBarFitsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("minimum 800x450") << QSize(800, 450);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }
    void appBarFitsTheWindow() {
        QFETCH(QSize, size);
        FilmReelBadgeTimings::standard() = shortTimings();
        auto* home = openHome(size);
        QVERIFY(home);
        auto* badge = item(home, QStringLiteral("filmReelBadgeSlot"));
        moveAway();
        auto* state = badge->property("badgeState").value<FilmReelBadgeState*>();
        QTRY_VERIFY(state->settled() && state->compact());
        QTRY_COMPARE(badge->height(), 64.0);

        const QStringList names = {
            QStringLiteral("homeTitle"),      QStringLiteral("popularButton"),
            QStringLiteral("typeChip_movie"), QStringLiteral("typeChip_series"),
            QStringLiteral("typeChip_live"),  QStringLiteral("sortField"),
            QStringLiteral("searchField"),    QStringLiteral("accountMenuTrigger"),
            QStringLiteral("minimizeButton"), QStringLiteral("maximizeButton"),
            QStringLiteral("closeButton")};
        QList<QPair<QString, QRectF>> boxes;
        for (const QString& name : names) {
            QQuickItem* control = item(home, name);
            QVERIFY2(control, qPrintable(name));
            if (!control->isVisible()) {
                QCOMPARE(name, QStringLiteral("homeTitle"));  // dropped on a narrow bar
                continue;
            }
            const QRectF box =
                control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(box.width() > 0 && box.left() >= 0 && box.right() <= size.width(),
                     qPrintable(name));
            boxes.append({name, box});
        }
        QCOMPARE(item(home, QStringLiteral("homeTitle"))->isVisible(), size.width() >= 1440);
        const QRectF reel = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QVERIFY2(!reel.intersects(boxes.at(i).second), qPrintable(boxes.at(i).first));
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                QVERIFY2(!boxes.at(i).second.intersects(boxes.at(j).second),
                         qPrintable(boxes.at(i).first + QStringLiteral(" / ") + boxes.at(j).first));
            }
        }
        // With CORVANE_HOME_SHOTS set (a run on a real display), the bar as it stands.
        const QString shots = qEnvironmentVariable("CORVANE_HOME_SHOTS");
        if (!shots.isEmpty()) {
            m_window->grabWindow().save(QStringLiteral("%1/home-%2x%3.png")
                                            .arg(shots)
                                            .arg(size.width())
                                            .arg(size.height()));
        }
        // Each chip shows its whole label and count.
        for (const char* type : {"movie", "series", "live"}) {
            auto* chip = item(home, QStringLiteral("typeChip_") + QLatin1String(type));
            auto* text = chip->property("contentItem").value<QQuickItem*>();
            QVERIFY(text->implicitWidth() <= text->width() + 0.5);
        }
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
