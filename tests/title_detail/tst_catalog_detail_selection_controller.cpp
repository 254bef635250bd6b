// CatalogDetailSelectionController: the initial choices, the user's picks over a new
// detail, and the notifying changes of its sources.

#include <QSignalSpy>
#include <QTest>

#include "title_detail_util.h"
#include "utils/iso_date.h"
#include "view/title_detail/catalog_detail_selection_controller.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives a fresh CatalogDetailSelectionController per test through detail binds, user picks and
// progress changes, then reads back its sources, choices and signals. seriesSources builds the
// same five-source detail on each call, so a test can alter its copy or compare with untouched
// values. The central rule is that a choice the controller made itself may change with a new
// detail, while a user's pick holds as long as its target exists. A QSignalSpy on changed tells
// the silent binds from the calls that notify.
std::optional<QString> group(const char* text) {
    return QString::fromUtf8(text);
}

// Tests address these by index: 0 and 3 are both 1:1, in A and in B, and 4 is the sole source of
// season 2 and the only one started, which makes B the initial label.
QList<CatalogSourceModel> seriesSources() {
    return {
        src({.id = 1, .season = 1, .episode = 1, .group = group("Series | A")}),
        src({.id = 2, .season = 1, .episode = 2, .group = group("Series | A")}),
        src({.id = 3, .season = 1, .episode = 3, .group = group("Series | A")}),
        src({.id = 4, .season = 1, .episode = 1, .group = group("Series | B")}),
        src({.id = 5, .season = 2, .episode = 1, .group = group("Series | B"), .pct = 30}),
    };
}

}  // namespace

class TestCatalogDetailSelectionController : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty() {
        CatalogDetailSelectionController c;
        QVERIFY(c.sources().isEmpty());
        QVERIFY(!c.selectedSourceLabel());
        QVERIFY(!c.selectedMovieSourceId());
        // An absent optional has to reach the property system as a null QVariant, not as an empty
        // string or the number 0.
        QVERIFY(c.property("selectedSourceLabel").isNull());
        QVERIFY(c.property("selectedMovieSourceId").isNull());
    }

    void bindSetsInitialChoicesSilently() {
        CatalogDetailSelectionController c;
        QSignalSpy spy(&c, &CatalogDetailSelectionController::changed);
        c.bindDetail(detailOf(QStringLiteral("series"), seriesSources()));
        QCOMPARE(spy.size(), 0);
        QCOMPARE(c.sources().size(), 5);
        QCOMPARE(c.selectedSourceLabel(), QStringLiteral("B"));  // the started episode's
        QCOMPARE(c.selectedMovieSourceId(), 1);                  // not a movie: the first
        QCOMPARE(c.property("selectedSourceLabel").toString(), QStringLiteral("B"));
        QCOMPARE(c.property("selectedMovieSourceId").toLongLong(), 1);

        // Source 7 has the most progress but is inactive, so it is passed over; 9 is started and
        // active and wins over the untouched 8.
        const QList<CatalogSourceModel> movies{src({.id = 7, .pos = 900, .active = false}),
                                               src({.id = 8}), src({.id = 9, .pos = 60})};
        c.bindDetail(detailOf(QStringLiteral("movie"), movies));
        QCOMPARE(c.selectedMovieSourceId(), 9);
        c.bindDetail(detailOf(QStringLiteral("movie"), {}));
        QVERIFY(!c.selectedMovieSourceId());
        QVERIFY(!c.selectedSourceLabel());
        // Still zero after three binds, including the one that emptied the choices: whoever binds
        // a detail gets no signal from it.
        QCOMPARE(spy.size(), 0);
    }

    // A refresh brings a new detail: what the user picked stays while it still exists,
    // what the page chose itself follows the new detail.
    void picksSurviveANewDetail() {
        CatalogDetailSelectionController c;
        c.bindDetail(detailOf(QStringLiteral("series"), seriesSources()));
        QSignalSpy spy(&c, &CatalogDetailSelectionController::changed);
        // A is chosen because the controller itself would take B, so finding A after the next bind
        // proves that the pick was kept.
        c.selectSourceLabel(QStringLiteral("A"));
        QCOMPARE(spy.size(), 1);
        QVERIFY(c.labelPicked());
        c.bindDetail(detailOf(QStringLiteral("series"), seriesSources()));
        QCOMPARE(c.selectedSourceLabel(), QStringLiteral("A"));

        // Gone from the new detail: the initial choice again, and no longer a pick.
        auto onlyB = seriesSources().mid(3);
        c.bindDetail(detailOf(QStringLiteral("series"), onlyB));
        QCOMPARE(c.selectedSourceLabel(), QStringLiteral("B"));
        QVERIFY(!c.labelPicked());
        // An initial choice follows the new detail's state.
        auto startedInA = seriesSources();
        // Moves the started episode from 2:1 in B to 1:3 in A. The label can follow because the
        // previous bind dropped the pick.
        startedInA[2].positionSeconds = 120;
        startedInA[4].progressPercent = std::nullopt;
        c.bindDetail(detailOf(QStringLiteral("series"), startedInA));
        QCOMPARE(c.selectedSourceLabel(), QStringLiteral("A"));

        const QList<CatalogSourceModel> movies{src({.id = 7}), src({.id = 8, .pos = 60})};
        c.bindDetail(detailOf(QStringLiteral("movie"), movies));
        QCOMPARE(c.selectedMovieSourceId(), 8);
        // Source 7 has no progress and 8 has, so the initial choice would be 8; keeping 7 over the
        // rebind is due to the pick alone.
        c.selectMovieSource(movies[0]);
        QCOMPARE(c.selectedMovieSourceId(), 7);
        QVERIFY(c.movieSourcePicked());
        c.bindDetail(detailOf(QStringLiteral("movie"), movies));
        QCOMPARE(c.selectedMovieSourceId(), 7);
        // With 7 gone, the choice falls back to 8 and the picked mark is cleared, as with the
        // label.
        c.bindDetail(detailOf(QStringLiteral("movie"), {movies[1]}));
        QCOMPARE(c.selectedMovieSourceId(), 8);
        QVERIFY(!c.movieSourcePicked());
    }

    void changesNotifyOnceWithANewList() {
        CatalogDetailSelectionController c;
        c.bindDetail(detailOf(QStringLiteral("series"), seriesSources()));
        QSignalSpy spy(&c, &CatalogDetailSelectionController::changed);
        // Lower bound for the completion time written below, set one millisecond before the
        // change.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);

        c.setSeasonWatched(2, true);
        QCOMPARE(spy.size(), 1);
        QVERIFY(c.sources()[4].isWatched);
        QCOMPARE(c.sources()[4].progressPercent, 100.0);
        // Marking as watched replaces the 30 % with 100 and resets the position to 0, so the
        // position does not tell that an episode was finished.
        QCOMPARE(c.sources()[4].positionSeconds, 0);
        QVERIFY(*readIsoDateTime(c.sources()[4].completedAt) >= before);
        QCOMPARE(c.sources().mid(0, 4), seriesSources().mid(0, 4));

        // Five sources change, but the counter goes up by one: the signal is sent per call, not
        // per source.
        c.setSeriesWatched(true);
        QCOMPARE(spy.size(), 2);
        for (const auto& s : c.sources()) {
            QVERIFY(s.isWatched);
        }
        c.setAllSourcesWatched(false);
        QCOMPARE(spy.size(), 3);
        for (const auto& s : c.sources()) {
            QVERIFY(!s.isWatched);
            QVERIFY(!s.completedAt);
        }

        // A played episode reaches its copies in both groups.
        auto played = seriesSources()[3];
        played.positionSeconds = 500;
        played.progressPercent = 40;
        played.lastPlayedAt = QStringLiteral("2024-03-01T10:00:00");
        c.replaceSource(played);
        QCOMPARE(spy.size(), 4);
        QCOMPARE(c.sources()[0].progressPercent, 40.0);
        QCOMPARE(c.sources()[3].progressPercent, 40.0);
        // 1:2 is in the same list as a changed copy but is another episode, so it keeps the 0 left
        // by the unwatching.
        QCOMPARE(c.sources()[1].progressPercent, 0.0);
        QCOMPARE(c.property("sources").value<QList<CatalogSourceModel>>(), c.sources());
    }
};

QTEST_GUILESS_MAIN(TestCatalogDetailSelectionController)
#include "tst_catalog_detail_selection_controller.moc"
