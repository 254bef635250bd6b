// The title page's source rules without QML: labels, orders, the initial choices, the
// one-source-per-episode list with its merged state, the episode to resume, the watched
// tests and changes, titles and the picture chains.

#include <QTest>

#include "title_detail_util.h"
#include "utils/iso_date.h"
#include "view/title_detail/catalog_detail_helpers.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::title_detail;

using Sources = QList<CatalogSourceModel>;
// addColumn and QFETCH carry whole source lists as table values, which takes a declared metatype.
// The macro specializes a Qt template and so has to stand outside every namespace.
Q_DECLARE_METATYPE(Sources)

namespace {

// The same hour on three days in a row, so the name alone tells which date is later. None names a
// time zone.
const QString kDay1 = QStringLiteral("2024-03-01T10:00:00");
const QString kDay2 = QStringLiteral("2024-03-02T10:00:00");
const QString kDay3 = QStringLiteral("2024-03-03T10:00:00");

// Returns the optional that Src::group holds, so a row can pass a plain literal; fromUtf8 keeps
// accented letters whole.
std::optional<QString> group(const char* text) {
    return QString::fromUtf8(text);
}

// True when the text reads as a time between before and now. The caller must take before ahead of
// the call under test. The millisecond of slack on each side allows for a stamp that loses
// precision as text: with before at 10:00:00.500, a stamp of 10:00:00.499 still passes. Absent or
// unreadable text gives false.
bool isNowStamp(const std::optional<QString>& text, const QDateTime& before) {
    const auto read = readIsoDateTime(text);
    return read && *read >= before.addMSecs(-1) &&
           *read <= QDateTime::currentDateTime().addMSecs(1);
}

}  // namespace

// Qt Test runs the private slots in order, and a slot with a _data partner once per row of its
// table. The class has no members, so no slot depends on what another left behind. Several slots
// bear the name of the function they test and hide it inside the class; those calls need the
// title_detail:: qualifier, since the bare name would find the slot.
class TestCatalogDetailHelpers : public QObject {
    Q_OBJECT
private slots:
    // The rows pin a prefix rule: one leading word for films or series, in either number, any case
    // and with or without the accent, is cut together with the bar and the blanks around it. Text
    // that does not fit the pattern is kept, and blank text gets the fallback label.
    void cleanSourceLabel_data() {
        // A QVariant rather than a QString, because the table has to tell an absent group from an
        // empty one.
        QTest::addColumn<QVariant>("groupTitle");  // null: absent
        QTest::addColumn<QString>("label");
        QTest::newRow("Filmes | Acao") << QVariant("Filmes | Acao") << "Acao";
        QTest::newRow("séries|Drama") << QVariant(QString::fromUtf8("séries|Drama")) << "Drama";
        QTest::newRow("SERIE |  Top") << QVariant("SERIE |  Top") << "Top";
        QTest::newRow("SÉRIES | X") << QVariant(QString::fromUtf8("SÉRIES | X")) << "X";
        QTest::newRow("Série | Ação")
            << QVariant(QString::fromUtf8("Série | Ação")) << QString::fromUtf8("Ação");
        QTest::newRow("filme|Terror") << QVariant("filme|Terror") << "Terror";
        // U+00A0 counts as a blank here, both around the bar and at the end of the text.
        QTest::newRow("non-breaking blanks")
            << QVariant(QString::fromUtf8("Filmes\u00a0|\u00a0Acao\u00a0")) << "Acao";
        QTest::newRow("surrounding blanks") << QVariant("  Series | Drama  ") << "Drama";
        // Cutting the prefix would leave an empty label, so the whole text stays.
        QTest::newRow("nothing after the bar") << QVariant("Filmes |") << "Filmes |";
        QTest::newRow("only the first prefix") << QVariant("Series | Filmes | Z") << "Filmes | Z";
        QTest::newRow("no bar") << QVariant("Filmes Acao") << "Filmes Acao";
        // This row and the next two keep their text although it holds a bar: the word before the
        // bar must be one of the known ones, complete, and at the very start.
        QTest::newRow("another word") << QVariant("Documentarios | X") << "Documentarios | X";
        QTest::newRow("word glued to more") << QVariant("FilmesHD | X") << "FilmesHD | X";
        QTest::newRow("not at the start") << QVariant("Top Filmes | X") << "Top Filmes | X";
        QTest::newRow("empty") << QVariant("") << "Fonte principal";
        QTest::newRow("blank") << QVariant("   ") << "Fonte principal";
        QTest::newRow("absent") << QVariant() << "Fonte principal";
    }
    void cleanSourceLabel() {
        QFETCH(QVariant, groupTitle);
        QFETCH(QString, label);
        // isValid() is false only for the row built from QVariant(), so QVariant("") still arrives
        // as a present but empty title.
        const std::optional<QString> title =
            groupTitle.isValid() ? std::optional(groupTitle.toString()) : std::nullopt;
        QCOMPARE(title_detail::cleanSourceLabel(title), label);
        // sourceLabel must agree with cleaning the source's group title directly, absent title
        // included.
        QCOMPARE(sourceLabel(src({.id = 1, .group = title})), label);
    }

    // Started means under way and not finished; any playback also takes in finished sources. The
    // two differ just in the watched rows, where started is false whatever the position and
    // progress say.
    void playbackTests_data() {
        QTest::addColumn<qint64>("pos");  // -1: absent
        QTest::addColumn<double>("pct");  // -1: absent
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("anyPlayback");
        QTest::newRow("untouched") << qint64(-1) << -1.0 << false << false << false;
        // The position limit lies between this row and the next: 5 s is still an accidental start,
        // 6 s counts.
        QTest::newRow("5 s, no progress") << qint64(5) << -1.0 << false << false << false;
        QTest::newRow("6 s") << qint64(6) << -1.0 << false << true << true;
        // The position is present but 0, so progress above zero is enough by itself, even at half
        // a per cent.
        QTest::newRow("some progress") << qint64(0) << 0.5 << false << true << true;
        QTest::newRow("watched, far in") << qint64(900) << 80.0 << true << false << true;
        QTest::newRow("watched, nothing else") << qint64(-1) << -1.0 << true << false << true;
    }
    void playbackTests() {
        QFETCH(qint64, pos);
        QFETCH(double, pct);
        QFETCH(bool, watched);
        QFETCH(bool, started);
        QFETCH(bool, anyPlayback);
        // The table's -1 becomes an absent value here. A 0 stays a present 0, which is a different
        // input.
        const auto s = src({.id = 1,
                            .pos = pos < 0 ? std::nullopt : std::optional(pos),
                            .pct = pct < 0 ? std::nullopt : std::optional(pct),
                            .watched = watched});
        QCOMPARE(hasStarted(s), started);
        QCOMPARE(hasAnyPlayback(s), anyPlayback);
    }

    void orders() {
        // Episode order: season, episode (absent counts 0), then the raw title by code unit.
        const Sources mixed{
            src({.id = 1, .season = 2, .episode = 1}),
            src({.id = 2, .season = 1, .episode = 10}),
            src({.id = 3, .season = 1, .episode = 2, .raw = QStringLiteral("b")}),
            src({.id = 4, .season = 1, .episode = 2, .raw = QStringLiteral("B")}),
            src({.id = 5, .raw = QStringLiteral("solto")}),
            src({.id = 6, .season = 1, .raw = QStringLiteral("sem episodio")}),
        };
        // Source 5 has neither number and sorts as 0:0, source 6 as 1:0. "B" precedes "b" because
        // its code unit is smaller, which puts 4 before 3. Episode 10 follows episode 2, as
        // numbers and not as text would.
        QCOMPARE(idsText(sortedBy(mixed, &compareEpisodes)), QStringLiteral("5,6,4,3,2,1"));

        // Latest first; no date (or an unreadable one) after every dated source; equal
        // sources keep their order.
        const Sources played{
            src({.id = 1}),
            src({.id = 2, .played = kDay1}),
            src({.id = 3, .played = QStringLiteral("ontem")}),
            src({.id = 4, .played = QStringLiteral("2024-03-03 09:00:00")}),
            src({.id = 5, .played = kDay1}),
            src({.id = 6, .played = QStringLiteral("2024-03-02T10:00:00Z")}),
        };
        // Sources 2 and 5 share a date, and 1 and 3 both count as undated, so each pair shows that
        // the sort is stable. The other dates lie far enough apart that the order holds in
        // whatever zone the texts without one are read.
        QCOMPARE(idsText(sortedBy(played, &compareLatestPlaybackDesc)),
                 QStringLiteral("4,6,2,5,1,3"));

        // The movie order: position, then progress, then the latest played.
        const Sources movies{
            src({.id = 1, .pos = 100, .pct = 10}),
            src({.id = 2, .pos = 300}),
            src({.id = 3, .pos = 100, .pct = 20}),
            src({.id = 4, .pos = 100, .pct = 10, .played = kDay2}),
            src({.id = 5}),
        };
        // Source 2 leads on position alone. Of the three at 100 s, 3 has more progress, and 4
        // beats 1 only by having a date. Source 5 has no position and comes last.
        QCOMPARE(idsText(sortedBy(movies, &compareMoviePlaybackDesc)), QStringLiteral("2,3,4,1,5"));
    }

    // The choice has two stages. If some source is started, the started one that comes last in
    // episode order gives its label. Otherwise the label with the most sources wins, and a tie
    // goes to the label whose first source stands earlier in the list.
    void initialSourceLabel_data() {
        QTest::addColumn<Sources>("sources");
        QTest::addColumn<QString>("label");  // "<none>": none
        QTest::newRow("no sources") << Sources{} << "<none>";
        // Group A has three sources against two, but source 5 at 30 % is started, and that
        // outranks the count.
        QTest::newRow("the only started one is in the smaller group")
            << Sources{src({.id = 1, .season = 1, .episode = 1, .group = group("Series | A")}),
                       src({.id = 2, .season = 1, .episode = 2, .group = group("Series | A")}),
                       src({.id = 3, .season = 1, .episode = 3, .group = group("Series | A")}),
                       src({.id = 4, .season = 1, .episode = 1, .group = group("Series | B")}),
                       src({.id = 5,
                            .season = 1,
                            .episode = 2,
                            .group = group("Series | B"),
                            .pct = 30})}
            << "B";
        // Both are started at the same position. 2:1 comes after 1:9 in episode order because the
        // season is compared first.
        QTest::newRow("the started one latest in episode order")
            << Sources{src({.id = 1, .season = 2, .episode = 1, .group = group("A"), .pos = 60}),
                       src({.id = 2, .season = 1, .episode = 9, .group = group("B"), .pos = 60})}
            << "A";
        // The 90 % copy is watched and so not started; the choice falls back to counting, two for
        // A against one for B.
        QTest::newRow("watched copies do not count as started")
            << Sources{src({.id = 1, .season = 1, .episode = 1, .group = group("A")}),
                       src({.id = 2, .season = 1, .episode = 1, .group = group("A")}),
                       src({.id = 3,
                            .season = 1,
                            .episode = 2,
                            .group = group("B"),
                            .pct = 90,
                            .watched = true})}
            << "A";
        // Both labels have three sources. A is the first to reach three, at source 5, yet B wins
        // because source 1 is its own. Picking the winner while still counting would get this
        // wrong.
        QTest::newRow("equal counts: the earlier first source")
            << Sources{src({.id = 1, .group = group("Series | B")}),
                       src({.id = 2, .group = group("Series | A")}),
                       src({.id = 3, .group = group("Series | A")}),
                       src({.id = 4, .group = group("Series | B")}),
                       src({.id = 5, .group = group("Series | A")}),
                       src({.id = 6, .group = group("Series | B")})}
            << "B";
        QTest::newRow("the most sources")
            << Sources{src({.id = 1, .group = group("B")}), src({.id = 2, .group = group("A")}),
                       src({.id = 3, .group = group("A")})}
            << "A";
        // By raw group title Novelas would win with two. The counting has to use the cleaned
        // label, under which three different titles make up Drama.
        QTest::newRow("groups that clean to one label count together")
            << Sources{src({.id = 1, .group = group("Novelas")}),
                       src({.id = 2, .group = group("Series | Drama")}),
                       src({.id = 3, .group = group("Novelas")}),
                       src({.id = 4, .group = group("SERIES|Drama")}),
                       src({.id = 5, .group = group("Drama")})}
            << "Drama";
    }
    void initialSourceLabel() {
        QFETCH(Sources, sources);
        QFETCH(QString, label);
        QCOMPARE(title_detail::initialSourceLabel(sources).value_or(QStringLiteral("<none>")),
                 label);
    }

    // The rows follow the order of the choice: active sources only, if there are any; among these
    // the played ones by the movie order; with none played, the latest date; failing that, the
    // first source.
    void initialMovieSource_data() {
        QTest::addColumn<Sources>("sources");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::newRow("no sources") << Sources{} << qint64(-1);
        // The active filter comes before all playback: 600 s on an inactive source does not count
        // while another source is active.
        QTest::newRow("the active one, though only the inactive one was played")
            << Sources{src({.id = 1, .pos = 600, .pct = 40, .played = kDay2, .active = false}),
                       src({.id = 2})}
            << qint64(2);
        // With every source inactive the filter would leave nothing, so it is dropped and the 30 s
        // on source 2 decide.
        QTest::newRow("none active: every source counts")
            << Sources{src({.id = 1, .active = false}), src({.id = 2, .pos = 30, .active = false})}
            << qint64(2);
        // Position outranks date: 200 s without a date beats 100 s played on the last of the three
        // days.
        QTest::newRow("the furthest played") << Sources{src({.id = 1, .pos = 100, .played = kDay3}),
                                                        src({.id = 2, .pos = 200}), src({.id = 3})}
                                             << qint64(2);
        QTest::newRow("a watched one counts as played")
            << Sources{src({.id = 1}), src({.id = 2, .watched = true})} << qint64(2);
        // Were these short starts taken as played, the larger position of source 1 would win, 5 s
        // against 3 s. As they are not, the later date of source 2 does.
        QTest::newRow("a start under 6 s is not played: the latest date decides")
            << Sources{src({.id = 1, .pos = 5, .played = kDay1}),
                       src({.id = 2, .pos = 3, .played = kDay2}), src({.id = 3})}
            << qint64(2);
        // A source with date text that cannot be read still goes before a source with no date
        // text, even one listed ahead of it.
        QTest::newRow("an unreadable date still has a date text")
            << Sources{src({.id = 1}), src({.id = 2, .played = QStringLiteral("ontem")})}
            << qint64(2);
        // Read dates rank above unread ones, so being first in the list does not help source 1.
        QTest::newRow("a readable date before an unreadable one")
            << Sources{src({.id = 1, .played = QStringLiteral("ontem")}),
                       src({.id = 2, .played = kDay1})}
            << qint64(2);
        QTest::newRow("nothing played: the first")
            << Sources{src({.id = 7}), src({.id = 8})} << qint64(7);
    }
    void initialMovieSource() {
        QFETCH(Sources, sources);
        QFETCH(qint64, id);
        const auto chosen = title_detail::initialMovieSource(sources);
        QCOMPARE(chosen ? chosen->id : qint64(-1), id);
        // For a movie the id form must name the same source as the call above, and must be absent
        // for an empty list.
        QCOMPARE(initialMovieSourceId(QStringLiteral("movie"), sources).value_or(-1), id);
        // Other types start on their first source.
        QCOMPARE(initialMovieSourceId(QStringLiteral("live"), sources).value_or(-1),
                 sources.isEmpty() ? qint64(-1) : sources.first().id);
    }

    // Copies of one episode in several groups are shown with one shared playback state.
    // withCanonicalEpisodeState returns its first argument with the playback fields merged from
    // all copies in the list, while the fields that identify the copy stay its own.
    void canonicalState() {
        // Taken ahead of the merges, as isNowStamp needs a lower bound for the completion time
        // they fill in.
        const QDateTime before = QDateTime::currentDateTime();
        // 1:2 in two groups, one copy watched, the other at 40 %: watched at 100 %.
        const Sources watchedAndHalf{
            src({.id = 1, .season = 1, .episode = 2, .pct = 40, .played = kDay3}),
            src({.id = 2,
                 .season = 1,
                 .episode = 2,
                 .group = group("Series | B"),
                 .pos = 1400,
                 .watched = true,
                 .duration = 1500}),
        };
        // The position and duration exist only on the watched copy and the date only on the chosen
        // one, so the result must draw on both. The 40 % of the chosen copy gives way to 100 %
        // because one watched copy makes the episode watched.
        const auto merged = withCanonicalEpisodeState(watchedAndHalf[0], watchedAndHalf);
        QVERIFY(merged.isWatched);
        QCOMPARE(merged.progressPercent, 100.0);
        QCOMPARE(merged.positionSeconds, 1400);
        QCOMPARE(merged.durationSeconds, 1500);
        QCOMPARE(merged.lastPlayedAt, kDay3);
        QVERIFY(isNowStamp(merged.completedAt, before));  // the watched copy had none
        // Still the chosen copy: playing it must use its own id and group, not those of the copy
        // that lent the state.
        QCOMPARE(merged.id, 1);
        QCOMPARE(merged.groupTitle, QStringLiteral("Series | Principal"));

        // A watched copy's own completion time is kept.
        Sources completed = watchedAndHalf;
        completed[1].completedAt = kDay1;
        // The present time is only a stand-by for a watched episode whose copies name no
        // completion time.
        QCOMPARE(withCanonicalEpisodeState(completed[0], completed).completedAt, kDay1);

        // Neither watched; the chosen copy at 0 %, the other at 40 %: 40 % with its position.
        const Sources halfElsewhere{
            src({.id = 1,
                 .season = 1,
                 .episode = 2,
                 .pct = 0,
                 .completed = QStringLiteral("velho")}),
            src({.id = 2,
                 .season = 1,
                 .episode = 2,
                 .group = group("B"),
                 .pos = 600,
                 .pct = 40,
                 .played = kDay2,
                 .duration = 1500}),
            src({.id = 3, .season = 1, .episode = 3, .pct = 90, .played = kDay3}),
        };
        // Source 3 has more progress, 90 %, and a later date, but it is 1:3. Nothing of it may
        // leak into 1:2, which is why the expected values are those of source 2 alone.
        const auto half = withCanonicalEpisodeState(halfElsewhere[0], halfElsewhere);
        QVERIFY(!half.isWatched);
        QCOMPARE(half.progressPercent, 40.0);
        QCOMPARE(half.positionSeconds, 600);
        QCOMPARE(half.durationSeconds, 1500);
        QCOMPARE(half.lastPlayedAt, kDay2);  // not 1:3's
        // The chosen copy came with a completion text of its own; an episode that is not watched
        // must not keep one.
        QVERIFY(!half.completedAt);

        // The copy that holds the progress itself stays as it is.
        QCOMPARE(withCanonicalEpisodeState(halfElsewhere[1], halfElsewhere), halfElsewhere[1]);
        // No key: unchanged.
        const auto loose = src({.id = 9, .pct = 10});
        // Two sources without numbers are not copies of each other. If they were matched as such,
        // the watched source 10 would mark source 9 as watched.
        QCOMPARE(withCanonicalEpisodeState(loose, Sources{loose, src({.id = 10, .watched = true})}),
                 loose);
        // The newest date of the episode's copies, the first of equal ones; unreadable
        // dates are skipped.
        const Sources dates{
            src({.id = 1, .season = 1, .episode = 1, .played = QStringLiteral("ontem")}),
            src({.id = 2, .season = 1, .episode = 1, .pct = 10, .played = kDay1}),
            src({.id = 3, .season = 1, .episode = 1, .played = QStringLiteral("2024-03-02 10:00")}),
            src({.id = 4, .season = 1, .episode = 1, .played = kDay2}),
        };
        // Sources 3 and 4 name the same moment in different spellings. The earlier one in the list
        // wins and its text is handed on as written, without seconds and with a blank, not put
        // into one format.
        QCOMPARE(withCanonicalEpisodeState(dates[0], dates).lastPlayedAt,
                 QStringLiteral("2024-03-02 10:00"));
    }

    // The list for a label still covers the whole title: an episode the label lacks is filled in
    // from another group, so choosing a label hides no episode. The result comes in episode order.
    void episodesForSelectedSource() {
        const Sources sources{
            src({.id = 1, .season = 1, .episode = 2, .group = group("Series | A")}),
            src({.id = 2, .season = 1, .episode = 1, .group = group("Series | A")}),
            src({.id = 3, .season = 1, .episode = 1, .group = group("Series | B")}),
            src({.id = 4, .season = 1, .episode = 3, .group = group("Series | B")}),
            src({.id = 5, .group = group("Series | A"), .raw = QStringLiteral("Extra")}),
            src({.id = 6, .season = 1, .episode = 1, .group = group("Series | B")}),
            src({.id = 7, .season = 2, .group = group("Series | B")}),
        };
        // Every episode once, the label's copy (its last) where it has one.
        auto b = title_detail::episodesForSelectedSource(sources, QStringLiteral("B"));
        // Unnumbered sources are each an entry of their own. Source 5 sorts as 0:0 and opens the
        // list; source 7 has a season but no episode, sorts as 2:0 and ends it.
        QCOMPARE(keysText(b), QStringLiteral("#5,1:1,1:2,1:3,#7"));
        // 1:1 has two copies in B, sources 3 and 6, and the later one is used. 1:2 exists only in
        // A, so source 1 stands in for it.
        QCOMPARE(idsText(b), QStringLiteral("5,6,1,4,7"));
        auto a = title_detail::episodesForSelectedSource(sources, QStringLiteral("A"));
        // Now 1:1 and 1:2 come from A, while 1:3 is still filled in from B with source 4.
        QCOMPARE(idsText(a), QStringLiteral("5,2,1,4,7"));
        // No label: each episode's first copy.
        QCOMPARE(idsText(title_detail::episodesForSelectedSource(sources, std::nullopt)),
                 QStringLiteral("5,2,1,4,7"));
        QVERIFY(title_detail::episodesForSelectedSource({}, QStringLiteral("A")).isEmpty());

        // The merged state reaches the listed copy.
        Sources watchedInB = sources;
        // Index 2 is source 3, the copy of 1:1 in group B, while the list below is asked for label
        // A.
        watchedInB[2].isWatched = true;
        const auto merged =
            title_detail::episodesForSelectedSource(watchedInB, QStringLiteral("A"));
        // Entry 0 is the unnumbered source 5, so 1:1 is entry 1. It must be the copy from A and
        // yet carry the watched state set on the one from B.
        QCOMPARE(merged[1].id, 2);
        QVERIFY(merged[1].isWatched);
        QCOMPARE(merged[1].progressPercent, 100.0);
    }

    void latestPlayedEpisode() {
        const Sources list{
            src({.id = 1, .played = QStringLiteral("ontem")}),
            src({.id = 2, .played = kDay2}),
            src({.id = 3, .played = QStringLiteral("2024-03-02 10:00:00")}),
            src({.id = 4, .played = kDay1}),
        };
        // The unreadable date of source 1 is passed over although it comes first. Sources 2 and 3
        // were played at the same moment, and the strict comparison keeps the earlier entry.
        QCOMPARE(title_detail::latestPlayedEpisode(list)->id, 2);  // the first of equal dates
        // An absent date and an empty one both count as never played, so there is no latest
        // episode.
        QVERIFY(!title_detail::latestPlayedEpisode(
            Sources{src({.id = 1}), src({.id = 2, .played = QStringLiteral("")})}));
    }

    // The rows are grouped by the step that decides: the latest played if it is in progress; the
    // one after it if it was finished; the last one in progress; the one after the last watched;
    // the first not watched; and at the end, with everything watched, the last. A row must fail
    // all earlier steps to reach its own, so moving a step changes the results.
    void smartEpisodeToPlay_data() {
        QTest::addColumn<Sources>("episodes");
        QTest::addColumn<QString>("expected");
        // Makes episode n of season 1 with id n. The Src comes by value, so a row passes only
        // playback fields and the numbers are set over it.
        auto e = [](qint64 n, Src s = {}) {
            s.id = n;
            s.season = 1;
            s.episode = n;
            return src(s);
        };
        // Step 3: the latest played, in progress.
        QTest::newRow("latest played in progress")
            << Sources{e(1, {.pct = 50, .played = kDay1}), e(2, {.pct = 30, .played = kDay3}),
                       e(4, {.pct = 60, .played = kDay2})}
            << "1:2";
        // Step 4: the latest played was finished.
        QTest::newRow("1:1 and 1:2 watched, 1:2 played last")
            << Sources{e(1, {.played = kDay1, .watched = true}),
                       e(2, {.played = kDay2, .watched = true}), e(3)}
            << "1:3";
        // Nothing follows 1:3, so the finished episode itself is the answer instead of none.
        QTest::newRow("the last one watched and played last plays again")
            << Sources{e(1, {.played = kDay1, .watched = true}),
                       e(2, {.played = kDay2, .watched = true}),
                       e(3, {.played = kDay3, .watched = true})}
            << "1:3";
        // The episode after 1:1 is taken although it is watched as well. The only unwatched one,
        // 1:3, would be the answer if this step looked for an unwatched episode.
        QTest::newRow("the next one is found in episode order")
            << Sources{e(3), e(1, {.played = kDay3, .watched = true}), e(2, {.watched = true})}
            << "1:2";
        // If the date with a blank were not read, 1:3 would be the latest played and, being at 20
        // %, the answer. Read properly, it makes the finished 1:1 the latest and leads on to 1:2.
        QTest::newRow("a blank date separator is a date")
            << Sources{e(1, {.played = QStringLiteral("2024-03-05 08:00:00"), .watched = true}),
                       e(2), e(3, {.pct = 20, .played = kDay1})}
            << "1:2";
        // A source without numbers has no following episode. It sorts as 0:0, ahead of 1:1, and
        // must still not lead on to 1:1.
        QTest::newRow("a loose source played last and watched is played again")
            << Sources{e(1, {.watched = true}), src({.id = 50, .played = kDay3, .watched = true}),
                       e(2)}
            << "#50";
        // Step 5: no latest, or one without progress: the last one in progress.
        QTest::newRow("no dates, 1:3 at 20 %")
            << Sources{e(1, {.watched = true}), e(2), e(3, {.pct = 20}), e(4)} << "1:3";
        // 1:1 has a date but neither progress nor a watched mark, so it settles nothing. Of the
        // started ones, the last in episode order is taken.
        QTest::newRow("played last without progress")
            << Sources{e(1, {.played = kDay3}), e(2, {.pct = 10}), e(3, {.pct = 15}), e(4)}
            << "1:3";
        // 30 February does not exist, so neither text yields a date. 1:2 then wins by coming later
        // in episode order, not by progress, as 10 % is less than 30 %.
        QTest::newRow("an unreadable date is no date")
            << Sources{e(1, {.pct = 30, .played = QStringLiteral("ontem")}),
                       e(2, {.pct = 10, .played = QStringLiteral("2024-02-30T10:00:00")}), e(3)}
            << "1:2";
        // Step 6: the one after the last watched.
        QTest::newRow("nothing started, 1:1 and 1:2 watched")
            << Sources{e(1, {.watched = true}), e(2, {.watched = true}), e(3), e(4)} << "1:3";
        // 1:2 was skipped by the viewer and is not offered: the search starts behind the last
        // watched episode, 1:3, not at the first gap.
        QTest::newRow("a gap: after the last watched")
            << Sources{e(1, {.watched = true}), e(2), e(3, {.watched = true}), e(4)} << "1:4";
        // Step 7: the last watched is the last episode: the first not watched.
        QTest::newRow("the last one watched, an earlier one not")
            << Sources{e(1), e(2, {.watched = true}), e(3, {.watched = true})} << "1:1";
        // Step 8: every one watched.
        QTest::newRow("all watched, no dates")
            << Sources{e(1, {.watched = true}), e(2, {.watched = true}), e(3, {.watched = true})}
            << "1:3";
        // The list starts with 1:2, so the first means first in episode order and not first in the
        // list.
        QTest::newRow("nothing at all: the first") << Sources{e(2), e(1), e(3)} << "1:1";
        // A lone watched episode has no successor and no unwatched neighbour, and is played again.
        QTest::newRow("one episode") << Sources{e(7, {.watched = true})} << "1:7";
    }
    void smartEpisodeToPlay() {
        QFETCH(Sources, episodes);
        QFETCH(QString, expected);
        // Compared by keyText and not by id, so that a numbered choice reads as an episode and the
        // unnumbered one as "#50".
        QCOMPARE(keyText(title_detail::smartEpisodeToPlay(episodes)), expected);
    }

    // An empty list is the one input without an answer, and it is reported by an exception. The
    // wording is compared too, so changing the text in the code means changing it here.
    void smartEpisodeOfNothingFails() {
        try {
            title_detail::smartEpisodeToPlay({});
            // QFAIL records the failure and returns from the slot; it throws nothing the handler
            // below could take for the expected error.
            QFAIL("no error");
        } catch (const NoEpisodeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Nenhum episodio disponivel."));
        }
    }

    // Finds the entry of a list that stands for a given source. The index form has to agree with
    // it and gives -1 where there is no match.
    void matchingEpisode() {
        const Sources episodes{
            src({.id = 1, .season = 1, .episode = 1}),
            src({.id = 2, .season = 1, .episode = 2}),
            src({.id = 3}),
            src({.id = 4}),
            src({.id = 5, .season = 3}),
        };
        // Numbered: by numbers, whichever copy it is.
        QCOMPARE(
            title_detail::matchingEpisode(episodes, src({.id = 99, .season = 1, .episode = 2}))->id,
            2);
        // Without both numbers: by id, so the second of two loose sources is itself.
        QCOMPARE(title_detail::matchingEpisode(episodes, src({.id = 4}))->id, 4);
        QCOMPARE(matchingEpisodeIndex(episodes, src({.id = 4})), 3);
        // A season without an episode number is not a numbered source, so source 5 is found by its
        // id.
        QCOMPARE(title_detail::matchingEpisode(episodes, src({.id = 5, .season = 3}))->id, 5);
        QVERIFY(!title_detail::matchingEpisode(episodes, src({.id = 6})));
        // A numbered source that is not in the list has no match; neither the season alone nor the
        // episode alone is enough for one.
        QVERIFY(
            !title_detail::matchingEpisode(episodes, src({.id = 7, .season = 2, .episode = 1})));
        QCOMPARE(matchingEpisodeIndex(episodes, src({.id = 7, .season = 9, .episode = 9})), -1);
    }

    // The fixture has 1:1 in both groups, watched only in A; 1:2 only in B, watched; and 2:1 only
    // in A, not watched. Sources 5 and 6 lack an episode number and must have no influence on any
    // answer.
    void watchedTests() {
        const Sources twoGroups{
            src({.id = 1, .season = 1, .episode = 1, .group = group("A"), .watched = true}),
            src({.id = 2, .season = 1, .episode = 1, .group = group("B")}),
            src({.id = 3, .season = 1, .episode = 2, .group = group("B"), .watched = true}),
            src({.id = 4, .season = 2, .episode = 1, .group = group("A")}),
            src({.id = 5, .season = 1, .group = group("A")}),
            src({.id = 6, .group = group("A")}),
        };
        QVERIFY(!isSeriesWatched(twoGroups));  // 2:1 is not
        Sources all = twoGroups;
        all[3].isWatched = true;
        // Source 2, the unwatched copy of 1:1 in B, does not stand in the way, and neither do the
        // unwatched sources without numbers.
        QVERIFY(isSeriesWatched(all));  // a watched copy in any group counts
        // No numbered episode means not watched. A plain test that every episode is watched would
        // be true for an empty set, so this case and the empty list need their own answer.
        QVERIFY(!isSeriesWatched(Sources{src({.id = 1, .watched = true})}));
        QVERIFY(!isSeriesWatched({}));

        // Without a label a copy in any group will do: 1:1 is watched in A and 1:2 in B, so the
        // season is complete.
        QVERIFY(isSeasonWatchedForSource(twoGroups, 1, std::nullopt));
        QVERIFY(isSeasonWatchedForSource(twoGroups, 1, QStringLiteral("A")));   // only 1:1 in A
        QVERIFY(!isSeasonWatchedForSource(twoGroups, 1, QStringLiteral("B")));  // 1:1 in B not
        QVERIFY(!isSeasonWatchedForSource(twoGroups, 2, std::nullopt));
        // Season 3 does not exist. Like the empty series it counts as not watched, and so does a
        // season that has no episode under the label.
        QVERIFY(!isSeasonWatchedForSource(twoGroups, 3, std::nullopt));
        QVERIFY(!isSeasonWatchedForSource(twoGroups, 2, QStringLiteral("B")));  // none in B
        // 1:1 counts once despite its two copies, and source 5, with a season but no episode, is
        // left out: 1:1 and 1:2 make 2.
        QCOMPARE(seasonEpisodeCountForSource(twoGroups, 1, std::nullopt), 2);
        QCOMPARE(seasonEpisodeCountForSource(twoGroups, 1, QStringLiteral("A")), 1);
        QCOMPARE(seasonEpisodeCountForSource(twoGroups, 1, QStringLiteral("B")), 2);
        QCOMPARE(seasonEpisodeCountForSource(twoGroups, 2, QStringLiteral("B")), 0);
    }

    // Brings the state of a source that was just played back into the list. Numbers decide which
    // entries are touched when the played source has both; otherwise its id does. Order and length
    // of the list stay as they are.
    void replaceSource() {
        const Sources sources{
            src({.id = 1, .season = 2, .episode = 5, .group = group("A"), .completed = kDay1}),
            src({.id = 2, .season = 2, .episode = 5, .group = group("B"), .pos = 30, .pct = 2}),
            src({.id = 3, .season = 2, .episode = 6, .group = group("A")}),
            src({.id = 4, .group = group("A"), .pos = 10, .played = kDay1}),
        };
        // A played episode updates every copy of it across groups.
        const auto played =
            src({.id = 2, .season = 2, .episode = 5, .pos = 700, .pct = 40, .played = kDay3});
        // The played source has id 2, but source 1 is 2:5 as well and has to change with it. 2:6
        // and the unnumbered source 4 must come through unchanged.
        const Sources after = title_detail::replaceSource(sources, played);
        QCOMPARE(idsText(after), QStringLiteral("1,2,3,4"));
        for (int i : {0, 1}) {
            QVERIFY(!after[i].isWatched);
            QCOMPARE(after[i].positionSeconds, 700);
            QCOMPARE(after[i].progressPercent, 40.0);
            QCOMPARE(after[i].lastPlayedAt, kDay3);
            // Source 1 had a completion time before. Playing the episode again to 40 % takes away
            // both the watched mark and that time.
            QVERIFY(!after[i].completedAt);  // not watched: no completion
        }
        // The played source carries the default group of Src. Copying it whole, not just its
        // playback fields, would move both entries into that group.
        QCOMPARE(after[0].groupTitle, QStringLiteral("A"));  // its own other fields
        QCOMPARE(after[0].streamUrl, sources[0].streamUrl);
        QCOMPARE(after[2], sources[2]);
        QCOMPARE(after[3], sources[3]);

        // A played movie source (no numbers) updates only the source with its id.
        const auto movie = src({.id = 4, .pct = 100, .completed = kDay2, .watched = true});
        const Sources afterMovie = title_detail::replaceSource(sources, movie);
        QVERIFY(afterMovie[3].isWatched);
        QCOMPARE(afterMovie[3].completedAt, kDay2);
        // A value the played source lacks does not erase the one in the list: the 10 s and the
        // date stay, while the progress and the completion time it does have are taken over.
        QCOMPARE(afterMovie[3].positionSeconds, 10);  // absent on the played source
        QCOMPARE(afterMovie[3].lastPlayedAt, kDay1);
        QCOMPARE(afterMovie.mid(0, 3), sources.mid(0, 3));

        // Watched without a completion time keeps the list source's own.
        const auto finished = src({.id = 1, .season = 2, .episode = 5, .watched = true});
        QCOMPARE(title_detail::replaceSource(sources, finished)[0].completedAt, kDay1);
        // Source 2 had no completion time and gets none. Unlike withCanonicalEpisodeState, this
        // function does not fill in the present time.
        QVERIFY(!title_detail::replaceSource(sources, finished)[1].completedAt);
    }

    // Three reaches of the same change: a season, the series and every source. The first two touch
    // only sources with both numbers; the third also takes in those without, as a movie's sources
    // are.
    void markWatched() {
        const Sources sources{
            src({.id = 1, .season = 1, .episode = 1, .pos = 300, .pct = 20, .duration = 1200}),
            src({.id = 2, .season = 2, .episode = 1, .pos = 50, .pct = 4, .played = kDay1}),
            src({.id = 3, .season = 2, .episode = 2, .watched = true, .duration = 900}),
            src({.id = 4, .season = 2, .raw = QStringLiteral("Especial")}),
            src({.id = 5, .pos = 9}),
        };
        const QDateTime before = QDateTime::currentDateTime();
        // Only sources 2 and 3 are numbered episodes of season 2. Source 4 belongs to the season
        // but has no episode number and is left out.
        const Sources season2 = withSeasonWatched(sources, 2, true);
        QCOMPARE(season2[0], sources[0]);
        for (int i : {1, 2}) {
            QVERIFY(season2[i].isWatched);
            QCOMPARE(season2[i].progressPercent, 100.0);
            // Marked as watched, an episode starts from the beginning next time: source 2 goes
            // from 50 s to 0 while its progress goes to 100 %.
            QCOMPARE(season2[i].positionSeconds, 0);
            QCOMPARE(season2[i].durationSeconds, sources[i].durationSeconds);
            // Marking is not playing, so the date is neither set nor renewed. A new date would
            // change which episode counts as the latest played.
            QCOMPARE(season2[i].lastPlayedAt, sources[i].lastPlayedAt);
            // Source 3 was watched already but without a completion time, and it gets one as well.
            QVERIFY(isNowStamp(season2[i].completedAt, before));
        }
        QCOMPARE(season2[3], sources[3]);  // no episode number
        QCOMPARE(season2[4], sources[4]);

        // Works on the list just marked, so it must undo season 2 and also clear the 300 s and 20
        // % that source 1 had from the start. Progress becomes a present 0, not an absent value,
        // while the completion time is removed.
        const Sources unwatched = withSeriesWatched(season2, false);
        for (int i : {0, 1, 2}) {
            QVERIFY(!unwatched[i].isWatched);
            QCOMPARE(unwatched[i].progressPercent, 0.0);
            QCOMPARE(unwatched[i].positionSeconds, 0);
            QVERIFY(!unwatched[i].completedAt);
        }
        QCOMPARE(unwatched[3], sources[3]);
        QCOMPARE(unwatched[4], sources[4]);

        // Reaches sources 4 and 5 too, the ones both calls above had to leave alone.
        const Sources everything = withAllSourcesWatched(sources, true);
        for (const auto& s : everything) {
            QVERIFY(s.isWatched);
            QCOMPARE(s.positionSeconds, 0);
            QVERIFY(isNowStamp(s.completedAt, before));
        }
    }

    // The rows allow one quality word to go from the end of a channel's name, along with a digit
    // stuck to it and a bracketed note behind it. It must follow a blank, and at least one word
    // must stay in front.
    void displayLiveTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Canal HD") << "Canal HD"
                                  << "Canal";
        QTest::newRow("Canal FHD (backup)") << "Canal FHD (backup)"
                                            << "Canal";
        QTest::newRow("Canal hd2") << "Canal hd2"
                                   << "Canal";
        QTest::newRow("HD Canal") << "HD Canal"
                                  << "HD Canal";
        QTest::newRow("Canal SD trailing blanks") << "Canal SD  "
                                                  << "Canal";
        // U+00A0 before the quality word separates it from the name like a plain blank.
        QTest::newRow("non-breaking blank before HD")
            << QString::fromUtf8("Canal\u00a0HD") << "Canal";
        // The note needs no blank in front of it, and square brackets work like round ones.
        QTest::newRow("glued note") << "Canal HD[ALT]"
                                    << "Canal";
        // The cut is made once and not repeated on the shortened text, so HD stays.
        QTest::newRow("two words, only the last goes") << "Canal HD SD"
                                                       << "Canal HD";
        // A note goes only along with a quality word and is otherwise part of the name.
        QTest::newRow("note without quality") << "Canal (backup)"
                                              << "Canal (backup)";
        QTest::newRow("quality glued to the name") << "CanalHD"
                                                   << "CanalHD";
        QTest::newRow("plain") << "Canal 24"
                               << "Canal 24";
    }
    void displayLiveTitle() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(title_detail::displayLiveTitle(title), shown);
        CatalogItemModel item;
        item.title = title;
        item.contentType = QStringLiteral("live");
        // displayCatalogTitle shortens for live items only. The same text as a movie title must
        // come back unchanged, even where it ends in HD.
        QCOMPARE(displayCatalogTitle(item), shown);
        item.contentType = QStringLiteral("movie");
        QCOMPARE(displayCatalogTitle(item), title);
    }

    // Changes one channel and then one movie step by step, so each check relies on the assignments
    // above it; moving a block changes what the later ones see.
    void pageTitleAndPictures() {
        CatalogDetailModel live = detailOf(QStringLiteral("live"), {});
        live.item.title = QStringLiteral("Canal HD");
        QCOMPARE(pageTitle(live), QStringLiteral("Canal"));
        ContentDetailModel meta;
        live.detail = meta;  // an empty metadata title falls back
        QCOMPARE(pageTitle(live), QStringLiteral("Canal"));
        live.detail->title = QStringLiteral("Canal Oficial HD");
        // The title from the metadata is shown as it is. Only the item's own title loses its
        // quality word, so HD stays here.
        QCOMPARE(pageTitle(live), QStringLiteral("Canal Oficial HD"));

        // A channel without poster assets or item poster: the preferred source's logo,
        // else the first non-empty logo; empty URLs count as none.
        live.sources = {src({.id = 1, .logo = QString()}),
                        src({.id = 2, .logo = QStringLiteral("http://127.0.0.1/l2.png")}),
                        src({.id = 3, .logo = QStringLiteral("http://127.0.0.1/l3.png")})};
        live.item.posterUrl = QString();
        live.item.backdropUrl = QString();
        // Source 2 has a logo and stands earlier, but the preferred source is asked first.
        QCOMPARE(channelLogo(live, live.sources, live.sources[2]),
                 QStringLiteral("http://127.0.0.1/l3.png"));
        // The preferred source is now the one with an empty logo, so the search goes through the
        // list and stops at source 2.
        const auto logo = channelLogo(live, live.sources, live.sources[0]);
        QCOMPARE(logo, QStringLiteral("http://127.0.0.1/l2.png"));
        // The item's poster URL is empty and there are no assets, which leaves the logo as the
        // channel's poster.
        QCOMPARE(pagePosterUrl(live, logo), logo);
        QVERIFY(!pageBackdropUrl(live, pagePosterUrl(live, logo)));  // never the poster

        // A movie: no channel logo; an empty asset URL falls through to the item's own.
        CatalogDetailModel movie = detailOf(QStringLiteral("movie"), live.sources);
        // The sources are the channel's and do have logos; the content type alone rules them out
        // for a movie.
        QVERIFY(!channelLogo(movie, movie.sources, movie.sources[1]));
        ContentAssetModel poster;
        poster.assetType = QStringLiteral("poster");
        poster.cacheUrl = QString();
        movie.assets = {poster};
        movie.item.posterUrl = QStringLiteral("http://127.0.0.1/p.jpg");
        QCOMPARE(pagePosterUrl(movie, std::nullopt), QStringLiteral("http://127.0.0.1/p.jpg"));
        movie.item.backdropUrl = QString();
        // Unlike a channel, a movie with no backdrop of its own uses the poster that is passed in.
        QCOMPARE(pageBackdropUrl(movie, QStringLiteral("http://127.0.0.1/p.jpg")),
                 QStringLiteral("http://127.0.0.1/p.jpg"));
        movie.item.backdropUrl = QStringLiteral("http://127.0.0.1/b.jpg");
        // The same poster is passed, but the item now has its own backdrop, which goes first.
        QCOMPARE(pageBackdropUrl(movie, QStringLiteral("http://127.0.0.1/p.jpg")),
                 QStringLiteral("http://127.0.0.1/b.jpg"));
        ContentAssetModel backdrop;
        backdrop.assetType = QStringLiteral("backdrop");
        backdrop.remoteUrl = QStringLiteral("http://127.0.0.1/asset-b.jpg");
        movie.assets.append(backdrop);
        // The item still has b.jpg, so this shows an asset outranking it. The asset has only a
        // remote URL, which serves when no cached one is set.
        QCOMPARE(pageBackdropUrl(movie, std::nullopt),
                 QStringLiteral("http://127.0.0.1/asset-b.jpg"));
        movie.item.posterUrl = std::nullopt;
        // All three places are empty now: the asset's URL, the item's and the logo passed in. The
        // result is absent, not an empty string.
        QVERIFY(!pagePosterUrl(movie, QString()));

        QCOMPARE(firstSourceLogo(live.sources), QStringLiteral("http://127.0.0.1/l2.png"));
        QVERIFY(!firstSourceLogo({src({.id = 1})}));
    }

    // The arguments after the sources are the chosen label, the selected source id and the picked
    // episode. A movie goes by the id; a series goes by the label and the episode.
    void preferredSource() {
        const Sources movieSources{src({.id = 1}), src({.id = 2})};
        const QString movie = QStringLiteral("movie");
        QCOMPARE(
            title_detail::preferredSource(movie, movieSources, std::nullopt, 2, std::nullopt)->id,
            2);
        // A selected id no longer among the sources plays the first.
        QCOMPARE(
            title_detail::preferredSource(movie, movieSources, std::nullopt, 9, std::nullopt)->id,
            1);
        QCOMPARE(title_detail::preferredSource(movie, movieSources, std::nullopt, std::nullopt,
                                               std::nullopt)
                     ->id,
                 1);
        // The selected id cannot help when there are no sources, so nothing is returned.
        QVERIFY(!title_detail::preferredSource(movie, {}, std::nullopt, 1, std::nullopt));

        const QString series = QStringLiteral("series");
        // 1:1 is watched and nothing has a date or is in progress, so the episode to resume is
        // 1:2, which exists in both groups. The two extras have no numbers and can only be told
        // apart by id.
        const Sources episodes{
            src({.id = 10, .season = 1, .episode = 1, .group = group("A"), .watched = true}),
            src({.id = 11, .season = 1, .episode = 2, .group = group("A")}),
            src({.id = 20, .season = 1, .episode = 2, .group = group("B")}),
            src({.id = 30, .group = group("A"), .raw = QStringLiteral("Extra 1")}),
            src({.id = 31, .group = group("A"), .raw = QStringLiteral("Extra 2")}),
        };
        // With B chosen, the expected 1:2 is source 20 even when source 11 from A was picked. The
        // selected id 10 is passed each time and never returned, which shows that a series does
        // not go by it.
        const auto label = std::optional(QStringLiteral("B"));
        // Nothing picked: the episode to resume, in the label's copy.
        QCOMPARE(title_detail::preferredSource(series, episodes, label, 10, std::nullopt)->id, 20);
        // A picked episode follows the label: the same episode of the label's list.
        QCOMPARE(title_detail::preferredSource(series, episodes, label, 10, episodes[1])->id, 20);
        // The second of two unnumbered sources is itself, not the first.
        QCOMPARE(title_detail::preferredSource(series, episodes, label, 10, episodes[4])->id, 31);
        // A picked source gone from the lists: the episode to resume.
        QCOMPARE(title_detail::preferredSource(series, episodes, label, 10, src({.id = 77}))->id,
                 20);
    }
};

// The rules need no window, so a QCoreApplication is enough and the test runs without a display.
// The moc output is included after the class because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogDetailHelpers)
#include "tst_catalog_detail_helpers.moc"
