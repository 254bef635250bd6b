// The title page around playback: the copy a progress record makes, the episode the page
// moves to afterwards, a season's episode, the row scroll targets and the "position once
// per preferred episode" memory.

#include <QTest>

#include "title_detail_util.h"
#include "view/title_detail/catalog_detail_helpers.h"
#include "view/title_detail/catalog_detail_playback.h"
#include "view/title_detail/catalog_detail_selection_controller.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::title_detail;

namespace {

// Runs the page's playback helpers against small hand-built source lists and compares ids,
// progress fields and scroll offsets. Page joins a selection controller, which holds the sources
// and the chosen label, with a SeriesEpisodeState, which holds the episode pick. A playback passes
// through both in a fixed order: pick the episode, copy the progress into it, replace it in the
// list, then choose the next episode from the updated list. The scroll and position tests call the
// helpers directly with their own arguments. Each test builds its own objects, so the order of the
// tests does not matter.
const QString kSeries = QStringLiteral("series");

// Wraps the text in an optional that is always engaged, even for an empty string; a source without
// a group is made by leaving the field out.
std::optional<QString> group(const char* text) {
    return QString::fromUtf8(text);
}

// Five episodes of season 1 in list A, 1:2 and 1:3 also in list B, and two extras without
// numbers.
QList<CatalogSourceModel> fiveEpisodes() {
    // Tests rely on this order: indexes 0 to 4 are 1:1 to 1:5 of list A, 5 and 6 the copies in
    // list B, 7 and 8 the extras #30 and #31. A new source belongs at the end, or before[7] and
    // mid(0, 7) further down pick the wrong ones.
    QList<CatalogSourceModel> out;
    for (qint64 n = 1; n <= 5; ++n) {
        out.append(src({.id = n, .season = 1, .episode = n, .group = group("Series | A")}));
    }
    out.append(src({.id = 12, .season = 1, .episode = 2, .group = group("Series | B")}));
    out.append(src({.id = 13, .season = 1, .episode = 3, .group = group("Series | B")}));
    // The extras share one list and have neither season nor episode, so the two can be told apart
    // by id but not by a season and episode pair.
    out.append(src({.id = 30, .group = group("Series | A"), .raw = QStringLiteral("Extra 1")}));
    out.append(src({.id = 31, .group = group("Series | A"), .raw = QStringLiteral("Extra 2")}));
    return out;
}

// Position and percent are set apart from each other, so a caller has to keep them in step: 600 of
// 1500 seconds is the 40 % that goes with an unfinished result.
PlayerResult resultOf(bool completed, double percent) {
    PlaybackProgressModel p;
    p.positionSeconds = completed ? 1500 : 600;
    p.durationSeconds = 1500;
    p.progressPercent = percent;
    p.lastPlayedAt = QStringLiteral("2024-04-01T21:00:00");
    // completedAt stays absent for a stopped playback; its presence with a text is what makes the
    // copied source watched, not the percent.
    if (completed) {
        p.completedAt = QStringLiteral("2024-04-01T21:00:00");
    }
    return PlayerResult(p);
}

// What the page's state does: pick, play, take the result back, move on.
struct Page {
    CatalogDetailSelectionController selection;
    SeriesEpisodeState series;

    // Binding makes the initial choices, so a new Page already has a selected label, while the
    // series state still has no episode picked.
    explicit Page(const QList<CatalogSourceModel>& sources) {
        selection.bindDetail(detailOf(kSeries, sources));
    }
    // Works the episode out anew on each call from the current sources and label. The pick is
    // looked up through currentIn, so after a label change the same episode is found as the other
    // list's copy.
    std::optional<CatalogSourceModel> preferred() const {
        return preferredSource(
            kSeries, selection.sources(), selection.selectedSourceLabel(),
            selection.selectedMovieSourceId(),
            series.currentIn(selection.sources(), selection.selectedSourceLabel()));
    }
    const CatalogSourceModel& byId(qint64 id) const {
        for (const auto& s : selection.sources()) {
            if (s.id == id) {
                return s;
            }
        }
        // qFatal ends the program, so no return has to follow and callers need not handle an
        // unknown id.
        qFatal("no source %lld", static_cast<long long>(id));
    }
    void playEpisode(qint64 id, const std::optional<PlayerResult>& result) {
        const CatalogSourceModel episode = byId(id);
        // Picked before the result is looked at: when there is no progress to copy, the block
        // below is skipped and the page stays on the episode that was played.
        series.select(episode);
        if (auto played = sourceFromPlayerResult(episode, result)) {
            // Must come before seriesSourceAfterPlayback, which reads the controller's sources to
            // decide whether to move on and has to see the new progress there.
            selection.replaceSource(*played);
            // The next episode is searched in the selected label's list, not in the list of the
            // played source. A copy played from B while A is selected therefore moves on inside A.
            series.select(seriesSourceAfterPlayback(kSeries, selection.sources(),
                                                    selection.selectedSourceLabel(), *played));
        }
    }
};

}  // namespace

// Qt Test calls the private slots as tests, and a slot named like another plus _data fills the
// table of rows that the other one runs through once per row.
class TestCatalogDetailPlayback : public QObject {
    Q_OBJECT
private slots:
    void progressCopy_data() {
        QTest::addColumn<QString>("completedAt");   // "<none>": absent
        QTest::addColumn<QString>("lastPlayedAt");  // as the record has it ("" when absent)
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("expectCompleted");
        QTest::addColumn<QString>("expectPlayed");
        QTest::newRow("completed") << "2024-04-01T21:00:00"
                                   << "2024-04-01T20:59:00" << true << "2024-04-01T21:00:00"
                                   << "2024-04-01T20:59:00";
        // The source starts out watched, so this row shows that a record without completedAt takes
        // the mark away, although the source's old completion text stays.
        QTest::newRow("stopped") << "<none>"
                                 << "2024-04-01T20:00:00" << false << "antes"
                                 << "2024-04-01T20:00:00";
        // An empty completedAt counts like an absent one for the watched mark, and an empty
        // lastPlayedAt does not overwrite the date the source already had.
        QTest::newRow("empty texts keep the source's own") << ""
                                                           << "" << false << "antes"
                                                           << "2024-01-01T08:00:00";
    }
    void progressCopy() {
        QFETCH(QString, completedAt);
        QFETCH(QString, lastPlayedAt);
        QFETCH(bool, watched);
        QFETCH(QString, expectCompleted);
        QFETCH(QString, expectPlayed);
        // Each progress field starts with a value different from the record's, so a field the copy
        // forgot would show. "antes" is no date on purpose: the text has to pass through unparsed.
        const auto source = src({.id = 4,
                                 .season = 1,
                                 .episode = 4,
                                 .pos = 10,
                                 .pct = 1,
                                 .played = QStringLiteral("2024-01-01T08:00:00"),
                                 .completed = QStringLiteral("antes"),
                                 .watched = true,
                                 .duration = 1});
        PlaybackProgressModel p;
        p.positionSeconds = 700;
        p.durationSeconds = 1400;
        p.progressPercent = 50;
        p.lastPlayedAt = lastPlayedAt;
        // The table column is a plain QString and cannot hold an absent value, so the marker keeps
        // absent and empty apart; for the marker the optional is left unset.
        if (completedAt != QLatin1String("<none>")) {
            p.completedAt = completedAt;
        }
        const auto copy = sourceWithPlaybackProgress(source, p);
        QCOMPARE(copy.isWatched, watched);
        QCOMPARE(copy.positionSeconds, 700);
        QCOMPARE(copy.durationSeconds, 1400);
        QCOMPARE(copy.progressPercent, 50.0);
        QCOMPARE(copy.completedAt, expectCompleted);
        QCOMPARE(copy.lastPlayedAt, expectPlayed);
        // Fields that are not about progress come through from the source unchanged; the stream
        // URL stands for them here.
        QCOMPARE(copy.streamUrl, source.streamUrl);
        // The route through a player result has to give exactly the same source as the direct
        // copy, so the two cannot drift apart.
        QCOMPARE(sourceFromPlayerResult(source, PlayerResult(p)), copy);
    }

    void afterPlayback_data() {
        QTest::addColumn<qint64>("played");
        QTest::addColumn<QString>("result");  // "finished", "40", "none", "no progress"
        // Written as keyText gives it: season:episode for numbered sources, # and the id for those
        // without numbers.
        QTest::addColumn<QString>("preferred");
        QTest::newRow("1:3 finished moves to 1:4") << qint64(3) << "finished"
                                                   << "1:4";
        QTest::newRow("1:5 finished, the last, stays") << qint64(5) << "finished"
                                                       << "1:5";
        QTest::newRow("1:3 stopped at 40 % stays") << qint64(3) << "40"
                                                   << "1:3";
        // Source 13 is not in list A at all. It is matched by its numbers to 1:3 there, whose
        // successor is 1:4.
        QTest::newRow("1:3 of list B finished moves to 1:4") << qint64(13) << "finished"
                                                             << "1:4";
        QTest::newRow("no result leaves the pick") << qint64(3) << "none"
                                                   << "1:3";
        QTest::newRow("a result without progress leaves the pick") << qint64(3) << "no progress"
                                                                   << "1:3";
        QTest::newRow("the second unnumbered source plays itself") << qint64(31) << "40"
                                                                   << "#31";
        // List A is ordered #30, #31, 1:1 and so on, so the entry after #31 is the first numbered
        // episode.
        QTest::newRow("the second unnumbered source, finished, moves on in the list")
            << qint64(31) << "finished"
            << "1:1";
    }
    void afterPlayback() {
        QFETCH(qint64, played);
        QFETCH(QString, result);
        QFETCH(QString, preferred);
        Page page(fiveEpisodes());
        // The expected moves hold for list A, so the starting label is pinned first. It also shows
        // that the label is the part of the group name after the bar.
        QCOMPARE(page.selection.selectedSourceLabel(), QStringLiteral("A"));
        // Taken before playing, to compare against the list once the playback has been handled.
        const auto before = page.selection.sources();
        std::optional<PlayerResult> r;
        if (result == QLatin1String("finished")) {
            r = resultOf(true, 100);
        } else if (result == QLatin1String("40")) {
            r = resultOf(false, 40);
        } else if (result == QLatin1String("no progress")) {
            // A result object that carries no progress is a different case from no result, but
            // both must leave the sources as they were.
            r = PlayerResult();
        }
        page.playEpisode(played, r);
        QCOMPARE(keyText(*page.preferred()), preferred);
        if (!r || !r->progress) {
            QCOMPARE(page.selection.sources(), before);
        }
        if (played == 3 && result == QLatin1String("40")) {
            // Every copy of 1:3 shows the same, in both lists.
            for (qint64 id : {3, 13}) {
                QVERIFY(!page.byId(id).isWatched);
                QCOMPARE(page.byId(id).progressPercent, 40.0);
                QCOMPARE(page.byId(id).positionSeconds, 600);
            }
            // The pick was made as source 3 in list A. After the switch it resolves to source 13,
            // the copy of 1:3 in list B, which already has the 40 %.
            page.selection.selectSourceLabel(QStringLiteral("B"));
            QCOMPARE(page.preferred()->id, 13);
            QCOMPARE(page.preferred()->progressPercent, 40.0);
        }
        if (played == 31) {
            // Without numbers the match has to be by id. Matching on the missing season and
            // episode would treat both extras as one episode and update #30 too.
            QCOMPARE(page.byId(30), before[7]);  // the other loose source is untouched
            QCOMPARE(page.byId(31).isWatched, result == QLatin1String("finished"));
        }
    }

    // A movie's played source changes only itself, and a movie never moves.
    void movieSourceUpdatesOnlyItself() {
        const QList<CatalogSourceModel> movie{src({.id = 1}), src({.id = 2})};
        CatalogDetailSelectionController selection;
        selection.bindDetail(detailOf(QStringLiteral("movie"), movie));
        const auto played = sourceFromPlayerResult(movie[1], resultOf(false, 40));
        selection.replaceSource(*played);
        QCOMPARE(selection.sources()[0], movie[0]);
        QCOMPARE(selection.sources()[1].progressPercent, 40.0);
        // The source was replaced in the list just before, yet the helper gives none for a movie,
        // so there is no episode to pick.
        QVERIFY(!seriesSourceAfterPlayback(QStringLiteral("movie"), selection.sources(),
                                           selection.selectedSourceLabel(), *played));
        // A series source without any play date text does not move either.
        auto undated = src({.id = 3, .season = 1, .episode = 1});
        QVERIFY(!seriesSourceAfterPlayback(kSeries, {undated}, std::nullopt, undated));
        // Turns the absent date into one that is present but empty. That is enough to pass the
        // check, and as the only entry in the list the source is its own result.
        undated.lastPlayedAt = QString();
        QCOMPARE(seriesSourceAfterPlayback(kSeries, {undated}, std::nullopt, undated)->id, 3);
        // Played source not in the label's list: itself.
        QCOMPARE(nextSeriesSourceAfterPlayback({undated}, std::nullopt, src({.id = 99})).id, 99);
    }

    void episodeScroll_data() {
        QTest::addColumn<qint64>("sourceId");
        QTest::addColumn<double>("maxOffset");  // < 0: the row is not laid out
        QTest::addColumn<double>("offset");     // < 0: no scroll
        // One episode takes 228 along the row: the third has index 2, so 2 * 228 = 456.
        QTest::newRow("third episode") << qint64(3) << 5000.0 << 456.0;
        QTest::newRow("third episode, short row: its end") << qint64(3) << 300.0 << 300.0;
        QTest::newRow("first episode") << qint64(1) << 5000.0 << 0.0;
        QTest::newRow("the same episode from list B") << qint64(13) << 5000.0 << 456.0;
        // The fifth episode would be at 4 * 228 = 912, but the target is limited to the row's
        // maximum, here 0. That is still a target, unlike a row not laid out.
        QTest::newRow("a row that cannot scroll") << qint64(5) << 0.0 << 0.0;
        QTest::newRow("not laid out") << qint64(3) << -1.0 << -1.0;
        // #31 is at index 1 behind #30, so the offset is one step of 228.
        QTest::newRow("the second unnumbered source") << qint64(31) << 5000.0 << 228.0;
        QTest::newRow("not in the list") << qint64(77) << 5000.0 << -1.0;
    }
    void episodeScroll() {
        QFETCH(qint64, sourceId);
        QFETCH(double, maxOffset);
        QFETCH(double, offset);
        // The row of list A: #30, #31, then 1:1 … 1:5; without the extras 1:1 comes first.
        QList<CatalogSourceModel> sources = fiveEpisodes();
        // The extras sort ahead of the numbered episodes and would shift those by two places,
        // putting 1:3 at 4 * 228 = 912. They are kept just for the row that tests #31.
        if (sourceId != 31) {
            sources = sources.mid(0, 7);
        }
        // Built with label A for all rows, so source 13 from list B can be found in it only
        // through its season and episode.
        const QList<CatalogSourceModel> row =
            episodesForSelectedSource(sources, QStringLiteral("A"));
        std::optional<CatalogSourceModel> source;
        for (const auto& s : sources) {
            if (s.id == sourceId) {
                source = s;
            }
        }
        if (!source) {
            // Id 77 gets the numbers 3:1, which no entry of the row has, so neither id nor numbers
            // can match.
            source = src({.id = sourceId, .season = 3, .episode = 1});
        }
        // The negative marker from the table becomes an absent maximum, which is how the helper is
        // told that the row has no layout yet.
        const auto target = episodeScrollTarget(
            row, *source, maxOffset < 0 ? std::nullopt : std::optional(maxOffset));
        QCOMPARE(target.has_value(), offset >= 0);
        if (target) {
            QCOMPARE(target->offset, offset);
            QCOMPARE(target->durationMs, 360);
        }
    }

    void seasonScroll_data() {
        QTest::addColumn<QVariant>("season");   // null: the source has none
        QTest::addColumn<double>("maxOffset");  // < 0: not laid out
        QTest::addColumn<double>("offset");     // < 0: no scroll
        // One season card takes 198, and the second card has index 1.
        QTest::newRow("second season") << QVariant(2) << 5000.0 << 198.0;
        QTest::newRow("first season") << QVariant(1) << 5000.0 << 0.0;
        // Season 4 is the third card, so its place is 2 * 198 = 396, cut to the maximum of 300.
        // The index counts cards, not season numbers.
        QTest::newRow("third season, short row") << QVariant(4) << 300.0 << 300.0;
        QTest::newRow("no such season") << QVariant(9) << 5000.0 << -1.0;
        QTest::newRow("no season number") << QVariant() << 5000.0 << -1.0;
        QTest::newRow("not laid out") << QVariant(2) << -1.0 << -1.0;
    }
    void seasonScroll() {
        QFETCH(QVariant, season);
        QFETCH(double, maxOffset);
        QFETCH(double, offset);
        QList<SeasonDetailModel> seasons;
        for (qint64 n : {1, 2, 4}) {
            SeasonDetailModel s;
            s.seasonNumber = n;
            seasons.append(s);
        }
        auto source = src({.id = 1, .episode = 1});
        // An invalid QVariant leaves seasonNumber absent instead of turning it into season 0.
        if (season.isValid()) {
            source.seasonNumber = season.toLongLong();
        }
        const auto target = seasonScrollTarget(
            seasons, source, maxOffset < 0 ? std::nullopt : std::optional(maxOffset));
        QCOMPARE(target.has_value(), offset >= 0);
        if (target) {
            QCOMPARE(target->offset, offset);
            QCOMPARE(target->durationMs, 360);
        }
    }

    // A season card: that season's episode to resume, the episode row only, quicker.
    void seasonTapPicksAndScrollsTheEpisodeRow() {
        QList<CatalogSourceModel> sources;
        for (qint64 n = 1; n <= 4; ++n) {
            sources.append(src({.id = n, .season = 1, .episode = n}));
        }
        sources.append(src({.id = 21, .season = 2, .episode = 1, .watched = true}));
        sources.append(src({.id = 22, .season = 2, .episode = 2, .watched = true}));
        sources.append(src({.id = 23, .season = 2, .episode = 3}));
        // No label means all seven sources form the row. In season 2 the first two are watched, so
        // 2:3 is the one to resume, at index 6 behind the four episodes of season 1.
        const SeasonTap tap = seasonTap(sources, std::nullopt, 2, 5000.0);
        QCOMPARE(tap.episode->id, 23);
        // The offset is 6 * 228 = 1368, below the maximum of 5000; with 1000 on the next line it
        // is cut. The extra parentheses keep the comma in the braces from splitting the macro's
        // arguments.
        QCOMPARE(tap.episodeScroll, (ScrollTarget{6 * 228.0, 320}));
        QCOMPARE(seasonTap(sources, std::nullopt, 2, 1000.0).episodeScroll->offset, 1000.0);
        // A row without layout gives no scroll, but the episode is still picked.
        QVERIFY(!seasonTap(sources, std::nullopt, 2, std::nullopt).episodeScroll);
        QCOMPARE(seasonTap(sources, std::nullopt, 2, std::nullopt).episode->id, 23);
        const SeasonTap none = seasonTap(sources, std::nullopt, 3, 5000.0);
        QVERIFY(!none.episode && !none.episodeScroll);
        QCOMPARE(episodeForSeason(sources, std::nullopt, 1)->id, 1);
        QVERIFY(!episodeForSeason(sources, std::nullopt, 7));
    }

    void positionsOncePerPreferredEpisode() {
        SeriesEpisodeState state;
        const auto e1 = src({.id = 1, .season = 1, .episode = 1});
        const auto e2 = src({.id = 2, .season = 1, .episode = 2});
        QVERIFY(!state.takeInitialPosition(kSeries, std::nullopt));
        // A refused call must not use up the position: e1 is turned down for a movie here and is
        // still accepted for the series right after.
        QVERIFY(!state.takeInitialPosition(QStringLiteral("movie"), e1));
        QVERIFY(state.takeInitialPosition(kSeries, e1));
        QVERIFY(!state.takeInitialPosition(kSeries, e1));  // a rebuild without a change
        QVERIFY(!state.takeInitialPosition(kSeries, e1));
        QVERIFY(state.takeInitialPosition(kSeries, e2));
        QCOMPARE(state.positionedSourceId(), 2);
        // Just the last positioned id is remembered, not a set of past ones, so going back from e2
        // to e1 positions again.
        QVERIFY(state.takeInitialPosition(kSeries, e1));

        QVERIFY(!state.select(std::nullopt));
        QVERIFY(!state.selected());
        QVERIFY(!state.currentIn({e1, e2}, std::nullopt));
        QVERIFY(state.select(e2));
        QCOMPARE(state.currentIn({e1, e2}, std::nullopt)->id, 2);
        // The pick is missing from this list but not forgotten: the next line finds it again once
        // e2 is back.
        QVERIFY(!state.currentIn({e1}, std::nullopt));  // gone after a refresh
        QCOMPARE(state.currentInEpisodes({e1, e2})->id, 2);
        // A pick wins over the default, which without one is the first episode here; an empty list
        // gives none even when a pick is passed.
        QCOMPARE(preferredSeriesSource({e1, e2}, state.currentInEpisodes({e1, e2}))->id, 2);
        QCOMPARE(preferredSeriesSource({e1, e2}, std::nullopt)->id, 1);
        QVERIFY(!preferredSeriesSource({}, e2));
        QVERIFY(!state.select(std::nullopt));
        QCOMPARE(state.selected()->id, 2);  // none leaves the pick
    }
};

// Starts the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCatalogDetailPlayback)
#include "tst_catalog_detail_playback.moc"
