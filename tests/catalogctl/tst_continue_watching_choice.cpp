// The continue-watching choice: date parse, episode and recency orders, labels, the merge of
// one episode across list entries, and the source picked for a movie or a series. The time
// zone is fixed (UTC-3 all year) and "now" comes from a fixed clock.

#include <QTest>
#include <ctime>

#include "controller/continue_watching_choice.h"

using namespace corvane;

namespace {

// One row of test input. The cases fill it with designated initializers, which C++ accepts only in
// declaration order, so moving a field breaks the calls that name it. A field left out keeps its
// default, so a case shows just what it depends on.
struct Src {
    qint64 id = 0;
    std::optional<qint64> season = std::nullopt;
    std::optional<qint64> episode = std::nullopt;
    std::optional<QString> category = std::nullopt;
    std::optional<qint64> position = std::nullopt;
    std::optional<double> percent = std::nullopt;
    bool watched = false;
    std::optional<QString> lastPlayed = std::nullopt;
    // Sources are active unless a case says otherwise; the inactive ones test the filter in
    // continueWatchingSource.
    bool active = true;
    std::optional<QString> completed = std::nullopt;
    QString raw = QString();
    std::optional<QString> group = std::nullopt;
};

// Copies the row into the real model. Season, episode, dates and progress stay empty optionals
// when the row leaves them out, which is how "no numbers" and "undated" sources are made.
CatalogSourceModel make(const Src& s) {
    CatalogSourceModel m;
    m.id = s.id;
    m.itemId = 1;
    m.seasonNumber = s.season;
    m.episodeNumber = s.episode;
    m.categoryName = s.category;
    m.groupTitle = s.group;
    m.positionSeconds = s.position;
    m.progressPercent = s.percent;
    m.isWatched = s.watched;
    m.lastPlayedAt = s.lastPlayed;
    m.isActive = s.active;
    m.completedAt = s.completed;
    // The raw title breaks ties between equal episode numbers, so the default carries the id to
    // keep sources distinct. Cases that need a real tie set raw themselves.
    m.rawTitle = s.raw.isEmpty() ? QStringLiteral("src %1").arg(s.id) : s.raw;
    return m;
}

// Keeps the order of the list. Several cases depend on it, since "first source" and "met first"
// mean list order.
QList<CatalogSourceModel> makeAll(std::initializer_list<Src> list) {
    QList<CatalogSourceModel> out;
    for (const auto& s : list) {
        out.append(make(s));
    }
    return out;
}

// Only the content type and the sources vary between cases; the item id 1 matches the itemId that
// make writes.
CatalogDetailModel detailOf(const QString& type, const QList<CatalogSourceModel>& sources) {
    CatalogDetailModel d;
    d.item.id = 1;
    d.item.contentType = type;
    d.sources = sources;
    return d;
}

// The time is built on each call, so it uses the zone that initTestCase has set by then. A static
// value could be built before that and carry the machine's own zone.
QDateTime fixedNow() {
    return QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::LocalTime);
}

// Only the order of these three counts: last week, then yesterday (7 May), then today (8 May).
// They are not relative to fixedNow, which is in June. The mix of blank and T separators is
// accepted by the parser.
const QString kLastWeek = QStringLiteral("2024-05-01 20:15:00");
const QString kToday = QStringLiteral("2024-05-08T09:00:00");
const QString kYesterday = QStringLiteral("2024-05-07 22:00:00");

}  // namespace

// The data tables carry whole source lists in a column, and QTest moves column values through Qt's
// meta-type system. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(QList<corvane::CatalogSourceModel>)

class TestContinueWatchingChoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other test functions. Texts without an offset are read as local time,
    // so the zone has to be fixed before any of them is parsed.
    void initTestCase() {
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library read TZ again; setting the variable alone may leave an already
        // loaded zone in use.
        tzset();
        // Stops the run early if the zone did not take hold, for example because the system has no
        // zone data. Otherwise the local rows would fail by some hours without showing why.
        QCOMPARE(QDateTime(QDate(2024, 5, 1), QTime(20, 15), Qt::LocalTime).offsetFromUtc(),
                 -3 * 3600);
    }

    // Each row pairs a text with the UTC instant it must mean. An invalid QDateTime stands for
    // "must not parse".
    void parsesGatewayDates_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QDateTime>("utc");
        // 20:15 local time at UTC-3 is 23:15 UTC, the instant expected for both separators.
        const QDateTime local2015(QDate(2024, 5, 1), QTime(23, 15), Qt::UTC);
        QTest::newRow("date and time with a blank, local")
            << QVariant("2024-05-01 20:15:00") << local2015;
        QTest::newRow("date and time with T, local")
            << QVariant("2024-05-01T20:15:00") << local2015;
        QTest::newRow("Z") << QVariant("2024-05-01T20:15:00Z")
                           << QDateTime(QDate(2024, 5, 1), QTime(20, 15), Qt::UTC);
        // An explicit offset overrides the local zone: 20:15 at +02:00 is 18:15 UTC.
        QTest::newRow("+02:00 after a blank")
            << QVariant("2024-05-01 20:15:00+02:00")
            << QDateTime(QDate(2024, 5, 1), QTime(18, 15), Qt::UTC);
        // Fractions are cut to milliseconds: .123456 becomes 123 ms, and the missing offset still
        // means local time, so 20:15 becomes 23:15 UTC.
        QTest::newRow("six fraction digits, local")
            << QVariant("2024-05-01T20:15:00.123456")
            << QDateTime(QDate(2024, 5, 1), QTime(23, 15, 0, 123), Qt::UTC);
        QTest::newRow("six fraction digits and Z")
            << QVariant("2024-05-01T20:15:00.654321Z")
            << QDateTime(QDate(2024, 5, 1), QTime(20, 15, 0, 654), Qt::UTC);
        // One microsecond is below the millisecond resolution and drops to 0, while the offset
        // after the fraction still has to be read.
        QTest::newRow("six fraction digits and +02:00")
            << QVariant("2024-05-01 20:15:00.000001+02:00")
            << QDateTime(QDate(2024, 5, 1), QTime(18, 15), Qt::UTC);
        QTest::newRow("a word") << QVariant("ontem") << QDateTime();
        // An empty text and a null one are separate inputs: this row passes an optional holding an
        // empty string, the next one passes no value.
        QTest::newRow("empty") << QVariant("") << QDateTime();
        QTest::newRow("null") << QVariant() << QDateTime();
        QTest::newRow("month 13") << QVariant("2024-13-01 10:00:00") << QDateTime();
    }
    void parsesGatewayDates() {
        QFETCH(QVariant, text);
        QFETCH(QDateTime, utc);
        const auto parsed = continueParseDateTime(
            text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt);
        // Failure is reported through an empty optional, not through an invalid QDateTime inside a
        // filled one.
        if (!utc.isValid()) {
            QVERIFY(!parsed.has_value());
            return;
        }
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->toUTC(), utc);
    }

    // The recency flag selects the function under test. Expected is the result for the first
    // source against the second: -1 puts the first ahead, 1 puts it behind.
    void ordersEpisodesAndRecency_data() {
        QTest::addColumn<bool>("recency");
        QTest::addColumn<QList<CatalogSourceModel>>("pair");
        QTest::addColumn<int>("expected");
        // Episode numbers compare as numbers; as text, "10" would come before "2".
        QTest::newRow("1:10 after 1:2") << false
                                        << makeAll({{.id = 1, .season = 1, .episode = 10},
                                                    {.id = 2, .season = 1, .episode = 2}})
                                        << 1;
        QTest::newRow("no numbers before 1:1")
            << false << makeAll({{.id = 1}, {.id = 2, .season = 1, .episode = 1}}) << -1;
        QTest::newRow("season before episode")
            << false
            << makeAll({{.id = 1, .season = 1, .episode = 9}, {.id = 2, .season = 2, .episode = 1}})
            << -1;
        // "B" is code unit 66 and "a" is 97, so B comes first. A comparison that ignores case or
        // follows the locale would turn this round.
        QTest::newRow("same numbers: raw title by code units")
            << false
            << makeAll({{.id = 1, .season = 1, .episode = 1, .raw = "B"},
                        {.id = 2, .season = 1, .episode = 1, .raw = "a"}})
            << -1;
        QTest::newRow("equal") << false
                               << makeAll({{.id = 1, .season = 1, .episode = 1, .raw = "x"},
                                           {.id = 2, .season = 1, .episode = 1, .raw = "x"}})
                               << 0;
        QTest::newRow("newer first")
            << true
            << makeAll({{.id = 1, .lastPlayed = kLastWeek}, {.id = 2, .lastPlayed = kToday}}) << 1;
        // 23:00 local on 1 May is 02:00Z on 2 May, one hour after the first source's 01:00Z, so
        // the second is newer. Comparing the texts would pick the first, whose date reads later.
        QTest::newRow("zone counted: 23:00-03:00 after 01:00Z next day")
            << true
            << makeAll({{.id = 1, .lastPlayed = "2024-05-02T01:00:00Z"},
                        {.id = 2, .lastPlayed = "2024-05-01 23:00:00"}})
            << 1;
        QTest::newRow("dated before undated")
            << true << makeAll({{.id = 1, .lastPlayed = kLastWeek}, {.id = 2}}) << -1;
        // A bad date gets the same place as a missing one, behind the dated source, and does not
        // fail the comparison.
        QTest::newRow("unparsable counts as undated")
            << true
            << makeAll({{.id = 1, .lastPlayed = "nunca"}, {.id = 2, .lastPlayed = kLastWeek}}) << 1;
        QTest::newRow("two undated are equal") << true << makeAll({{.id = 1}, {.id = 2}}) << 0;
    }
    void ordersEpisodesAndRecency() {
        QFETCH(bool, recency);
        QFETCH(QList<CatalogSourceModel>, pair);
        QFETCH(int, expected);
        const int got = recency ? continueLatestFirst(pair[0], pair[1])
                                : continueCompareEpisodes(pair[0], pair[1]);
        // Compares the exact value and not just the sign, so both functions must return -1, 0 or
        // 1.
        QCOMPARE(got, expected);
        // Swapping the arguments must negate the result. A sort built on a comparison without this
        // property would have no reliable order.
        const int back = recency ? continueLatestFirst(pair[1], pair[0])
                                 : continueCompareEpisodes(pair[1], pair[0]);
        QCOMPARE(back, -expected);
    }

    // Each list holds a single source; the list type is used because it is the one registered for
    // data columns.
    void labelsAndTheStartedTest_data() {
        QTest::addColumn<QList<CatalogSourceModel>>("one");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("started");
        // A category of blanks counts as missing, so the label falls through to the group title,
        // which is trimmed as well.
        QTest::newRow("blank category, padded group")
            << makeAll({{.id = 1, .category = "   ", .group = "  Series HD  "}}) << "Series HD"
            << false;
        QTest::newRow("neither") << makeAll({{.id = 1}}) << "Fonte principal" << false;
        QTest::newRow("blank group")
            << makeAll({{.id = 1, .category = "", .group = "  "}}) << "Fonte principal" << false;
        QTest::newRow("category trimmed, wins over group")
            << makeAll({{.id = 1, .category = " Acao ", .group = "G"}}) << "Acao" << false;
        // With the next row this pins the limit: 6 seconds is started and 5 is not, so the
        // position must be above 5.
        QTest::newRow("position 6 s")
            << makeAll({{.id = 1, .position = 6}}) << "Fonte principal" << true;
        QTest::newRow("position 5 s is not started")
            << makeAll({{.id = 1, .position = 5}}) << "Fonte principal" << false;
        // Any of the two marks is enough: half a percent counts even though no position is known.
        QTest::newRow("some progress")
            << makeAll({{.id = 1, .percent = 0.5}}) << "Fonte principal" << true;
        // The watched mark beats both 600 seconds and 50 percent, so a finished source is not
        // offered for resuming.
        QTest::newRow("watched is never started")
            << makeAll({{.id = 1, .position = 600, .percent = 50, .watched = true}})
            << "Fonte principal" << false;
    }
    void labelsAndTheStartedTest() {
        QFETCH(QList<CatalogSourceModel>, one);
        QFETCH(QString, label);
        QFETCH(bool, started);
        QCOMPARE(continueSourceLabel(one.first()), label);
        QCOMPARE(continueHasStarted(one.first()), started);
    }

    void mergesOneEpisodeAcrossEntries() {
        const ContinueClock clock = fixedNow;
        // Y's copy is watched and played later: X's copy takes its state.
        const auto sources = makeAll({
            {.id = 10,
             .season = 1,
             .episode = 3,
             .category = "X",
             .position = 20,
             .percent = 4,
             .lastPlayed = kLastWeek,
             .completed = "2020-01-01 00:00:00"},
            {.id = 20,
             .season = 1,
             .episode = 3,
             .category = "Y",
             .position = 2400,
             .percent = 100,
             .watched = true,
             .lastPlayed = kToday,
             .completed = "2024-05-08 09:40:00"},
            {.id = 30, .season = 1, .episode = 4, .category = "Y", .watched = true},
        });
        // Sources 10 and 20 are both 1:3 and share state. Source 30 is watched too, but as 1:4 it
        // belongs to another episode.
        auto merged = continueWithCanonicalEpisodeState(sources[0], sources, clock);
        // Only the play state moves between entries. The id must stay that of the source passed
        // in, because it decides which entry is played.
        QCOMPARE(merged.id, 10);
        QVERIFY(merged.isWatched);
        QCOMPARE(merged.progressPercent, std::optional<double>(100.0));
        QCOMPARE(merged.positionSeconds, std::optional<qint64>(2400));
        // The completion time comes with the watched copy and replaces the source's own date from
        // 2020.
        QCOMPARE(merged.completedAt, std::optional<QString>("2024-05-08 09:40:00"));
        QCOMPARE(merged.lastPlayedAt, std::optional<QString>(kToday));

        // Without a completion time the clock's local time stands in.
        auto noTime = sources;
        // Clears the time on the watched copy only. Source 10 still has its date from 2020, which
        // must not be used as a fallback.
        noTime[1].completedAt.reset();
        merged = continueWithCanonicalEpisodeState(noTime[0], noTime, clock);
        QCOMPARE(merged.completedAt, std::optional<QString>("2024-06-01T12:00:00.000"));

        // Progress made under another entry, nothing watched: taken, completion cleared.
        auto progressed = makeAll({
            {.id = 10,
             .season = 1,
             .episode = 3,
             .category = "X",
             .lastPlayed = kLastWeek,
             .completed = "2020-01-01 00:00:00"},
            {.id = 20,
             .season = 1,
             .episode = 3,
             .category = "Y",
             .position = 900,
             .percent = 40,
             .lastPlayed = kYesterday},
            {.id = 21,
             .season = 1,
             .episode = 3,
             .category = "Z",
             .position = 100,
             .percent = 5,
             .lastPlayed = kToday},
        });
        // Sources 20 and 21 both have progress. Progress and position are taken together from 20,
        // the first in list order, while the last play comes from 21, so the result mixes two
        // sources.
        merged = continueWithCanonicalEpisodeState(progressed[0], progressed, clock);
        QVERIFY(!merged.isWatched);
        QCOMPARE(merged.progressPercent, std::optional<double>(40));  // the first with progress
        QCOMPARE(merged.positionSeconds, std::optional<qint64>(900));
        QCOMPARE(merged.lastPlayedAt, std::optional<QString>(kToday));  // the latest play
        // The episode is not watched under any entry, so the source's own old completion date
        // would contradict the merged state.
        QVERIFY(!merged.completedAt.has_value());

        // The progressed source is the source itself: unchanged.
        QCOMPARE(continueWithCanonicalEpisodeState(progressed[1], progressed, clock),
                 progressed[1]);
        // Two sources without numbers count as the same episode.
        const auto bare = makeAll({{.id = 1}, {.id = 2, .watched = true}});
        QVERIFY(continueWithCanonicalEpisodeState(bare[0], bare, clock).isWatched);
    }

    void episodesOfALabel() {
        // Two episodes come out of this list: 1:1 from ids 3 and 6, and 1:2 from ids 1, 4 and 5.
        // The list starts with 1:2, so the checks by index also show that the result is sorted.
        const auto sources = makeAll({
            {.id = 1, .season = 1, .episode = 2, .category = "Y"},
            {.id = 2, .category = "X"},  // no numbers: left out
            {.id = 3, .season = 1, .episode = 1, .category = "Y"},
            {.id = 4, .season = 1, .episode = 2, .category = "X"},
            {.id = 5, .season = 1, .episode = 2, .category = "X", .raw = "later copy"},
            {.id = 6, .season = 1, .episode = 1, .category = "Y", .watched = true},
        });
        const auto episodes = continueEpisodesForLabel(sources, QStringLiteral("X"), fixedNow);
        QCOMPARE(episodes.size(), 2);
        // 1:1 has no X copy: the first source of the key, with the watched mark merged in.
        QCOMPARE(episodes[0].id, 3);
        // Source 3 is not watched itself; the mark comes from source 6, another copy of 1:1.
        QVERIFY(episodes[0].isWatched);
        // 1:2: the last X copy wins.
        QCOMPARE(episodes[1].id, 5);
        // Without a label there is no copy to prefer, so 1:2 is represented by the first source of
        // its key, id 1.
        QCOMPARE(continueEpisodesForLabel(sources, std::nullopt, fixedNow)[1].id, 1);
    }

    // The rows follow the fallbacks in turn: the preferred label if a source carries it, then the
    // label of the last started episode, then the label with the most sources, with ties going to
    // the one met first.
    void labelToFollow_data() {
        QTest::addColumn<QList<CatalogSourceModel>>("sources");
        QTest::addColumn<QVariant>("preferred");
        QTest::addColumn<QVariant>("label");
        // X and Y carry the same three episodes, and only Y's 1:2 is started, at 100 seconds. That
        // one mark decides the label when no preference applies.
        const auto xy = makeAll({
            {.id = 1, .season = 1, .episode = 1, .category = "X"},
            {.id = 2, .season = 1, .episode = 2, .category = "X"},
            {.id = 3, .season = 1, .episode = 3, .category = "X"},
            {.id = 4, .season = 1, .episode = 1, .category = "Y"},
            {.id = 5, .season = 1, .episode = 2, .category = "Y", .position = 100},
            {.id = 6, .season = 1, .episode = 3, .category = "Y"},
        });
        QTest::newRow("preferred label, trimmed") << xy << QVariant("  X ") << QVariant("X");
        QTest::newRow("preferred label nobody carries: the started source's")
            << xy << QVariant("Z") << QVariant("Y");
        QTest::newRow("blank preferred label") << xy << QVariant("  ") << QVariant("Y");
        auto none = xy;
        // Index 4 is id 5, the only started source. Without its position the choice falls to the
        // count, which ties at 3 each.
        none[4].positionSeconds.reset();
        QTest::newRow("none started: X and Y 3 each, X met first")
            << none << QVariant() << QVariant("X");
        auto more = none;
        // An unstarted fourth Y source breaks the tie, 4 to 3, although X is still met first.
        more.append(make({.id = 7, .season = 2, .episode = 1, .category = "Y"}));
        QTest::newRow("most sources") << more << QVariant() << QVariant("Y");
        auto startedBoth = xy;
        startedBoth[0].progressPercent = 10;  // X 1:1 started, Y 1:2 started: Y is later
        QTest::newRow("the last started in episode order")
            << startedBoth << QVariant() << QVariant("Y");
        // With no sources even a preferred label gives nothing, since no source carries it.
        QTest::newRow("no sources") << QList<CatalogSourceModel>() << QVariant("X") << QVariant();
    }
    void labelToFollow() {
        QFETCH(QList<CatalogSourceModel>, sources);
        QFETCH(QVariant, preferred);
        QFETCH(QVariant, label);
        const auto got = continueInitialSourceLabel(
            sources,
            preferred.isValid() ? std::optional<QString>(preferred.toString()) : std::nullopt);
        // Checks first that both sides agree on having a label, so the value is read only when
        // there is one.
        QCOMPARE(got.has_value(), label.isValid());
        if (got) {
            QCOMPARE(*got, label.toString());
        }
    }

    // Movies try the newest started source, then the newest played, then the first active. Series
    // first settle on a label and then choose an episode from the play history merged across
    // labels.
    void sourceToPlay_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<CatalogSourceModel>>("sources");
        QTest::addColumn<QVariant>("preferred");
        QTest::addColumn<qint64>("expected");  // -1: none

        // Both sources are started. The later play wins, though the older one is much further in,
        // 600 seconds against 30.
        QTest::newRow("movie: the newest started")
            << "movie"
            << makeAll({{.id = 1, .position = 600, .lastPlayed = kLastWeek},
                        {.id = 2, .position = 30, .lastPlayed = kToday}})
            << QVariant() << qint64(2);
        // Source 1 is watched and source 2 has no progress, so neither counts as started. The
        // latest play then decides for 2, where the first active source would have been 1.
        QTest::newRow("movie: watched A, played B")
            << "movie"
            << makeAll({{.id = 1, .position = 600, .watched = true, .lastPlayed = kLastWeek},
                        {.id = 2, .lastPlayed = kToday}})
            << QVariant() << qint64(2);
        QTest::newRow("movie: nothing played, the first active")
            << "movie" << makeAll({{.id = 1, .active = false}, {.id = 2}, {.id = 3}}) << QVariant()
            << qint64(2);
        // Source 1 would win on both progress and date, so this row shows that inactive sources
        // are removed before the choice.
        QTest::newRow("movie: a started inactive source is not played")
            << "movie"
            << makeAll({{.id = 1, .position = 600, .lastPlayed = kToday, .active = false},
                        {.id = 2, .lastPlayed = kLastWeek}})
            << QVariant() << qint64(2);
        QTest::newRow("movie: no active source")
            << "movie" << makeAll({{.id = 1, .position = 60, .active = false}}) << QVariant()
            << qint64(-1);
        // Source 2 is started at 3 percent and beats the first active source, the same rule as for
        // a movie.
        QTest::newRow("unknown type plays like a movie")
            << "podcast" << makeAll({{.id = 1}, {.id = 2, .percent = 3}}) << QVariant()
            << qint64(2);
        QTest::newRow("live: the first active")
            << "live" << makeAll({{.id = 7}}) << QVariant() << qint64(7);

        // Three watched episodes with rising play dates and an untouched fourth. The rows below
        // alter copies of this list, so the list itself stays as it is.
        const auto series = makeAll({
            {.id = 11,
             .season = 1,
             .episode = 1,
             .category = "X",
             .watched = true,
             .lastPlayed = kLastWeek},
            {.id = 12,
             .season = 1,
             .episode = 2,
             .category = "X",
             .watched = true,
             .lastPlayed = kYesterday},
            {.id = 13,
             .season = 1,
             .episode = 3,
             .category = "X",
             .watched = true,
             .lastPlayed = kToday},
            {.id = 14, .season = 1, .episode = 4, .category = "X"},
        });
        QTest::newRow("series: after the watched latest, the next")
            << "series" << series << QVariant("X") << qint64(14);
        // The first three sources leave no 1:4 to go on to, so the choice stays on the watched 1:3
        // instead of coming back empty.
        QTest::newRow("series: the watched latest is the last episode")
            << "series" << series.mid(0, 3) << QVariant("X") << qint64(13);
        // Episode 1:3 is now unwatched at 30 percent and still the latest played, so it is resumed
        // and the choice does not move on to 1:4.
        auto resumed = series;
        resumed[2].isWatched = false;
        resumed[2].progressPercent = 30;
        QTest::newRow("series: the latest has progress")
            << "series" << resumed << QVariant() << qint64(13);
        // The latest play, 1:3, is neither watched nor started, so it gives no place to resume.
        // Episode 1:2 at 90 seconds is the last started one, and id 12 is chosen.
        auto playedBare = series;
        playedBare[2].isWatched = false;
        playedBare[1].isWatched = false;
        playedBare[1].positionSeconds = 90;
        QTest::newRow("series: latest played without progress, the last started")
            << "series" << playedBare << QVariant() << qint64(12);
        // The list is out of episode order on purpose: 1:1 comes second and is watched, so the
        // first unwatched in episode order is 1:2, id 1.
        QTest::newRow("series: nothing played, the first unwatched")
            << "series"
            << makeAll({{.id = 1, .season = 1, .episode = 2},
                        {.id = 2, .season = 1, .episode = 1, .watched = true}})
            << QVariant() << qint64(1);
        QTest::newRow("series: all watched, nothing played, the last")
            << "series"
            << makeAll({{.id = 1, .season = 1, .episode = 1, .watched = true},
                        {.id = 2, .season = 1, .episode = 2, .watched = true}})
            << QVariant() << qint64(2);
        // X's copy of 1:3 takes the watched mark and the later date from Y. The latest episode
        // then counts as finished, and the next is 1:4, played from X's own copy, id 22.
        QTest::newRow("series: watched under Y counts while following X")
            << "series"
            << makeAll({
                   {.id = 21, .season = 1, .episode = 3, .category = "X", .lastPlayed = kLastWeek},
                   {.id = 22, .season = 1, .episode = 4, .category = "X"},
                   {.id = 31,
                    .season = 1,
                    .episode = 3,
                    .category = "Y",
                    .watched = true,
                    .lastPlayed = kToday},
                   {.id = 32, .season = 1, .episode = 4, .category = "Y"},
               })
            << QVariant("X") << qint64(22);
        // The padded label is trimmed before it is matched; without a match, X, met first, would
        // give id 21.
        QTest::newRow("series: the continue item's label picks the entry")
            << "series"
            << makeAll({
                   {.id = 21, .season = 1, .episode = 1, .category = "X"},
                   {.id = 31, .season = 1, .episode = 1, .category = "Y"},
               })
            << QVariant(" Y ") << qint64(31);
        // A series source needs season and episode numbers to be placed in order. Source 1 is
        // started at 60 seconds, but without numbers it is not a candidate, whereas a movie would
        // play it.
        QTest::newRow("series: no numbers on any active source")
            << "series" << makeAll({{.id = 1, .position = 60}, {.id = 2}}) << QVariant()
            << qint64(-1);
        QTest::newRow("series: no active source")
            << "series" << makeAll({{.id = 1, .season = 1, .episode = 1, .active = false}})
            << QVariant() << qint64(-1);
    }
    void sourceToPlay() {
        QFETCH(QString, type);
        QFETCH(QList<CatalogSourceModel>, sources);
        QFETCH(QVariant, preferred);
        QFETCH(qint64, expected);
        const auto got = continueWatchingSource(
            detailOf(type, sources),
            preferred.isValid() ? std::optional<QString>(preferred.toString()) : std::nullopt,
            fixedNow);
        // A negative expectation means no source at all; ids in the rows are positive. If a source
        // does come back, its id goes into the failure message.
        if (expected < 0) {
            QVERIFY2(!got.has_value(), got ? qPrintable(QString::number(got->id)) : "");
            return;
        }
        QVERIFY(got.has_value());
        QCOMPARE(got->id, expected);
    }
};

// Starts the tests with a core application, so no display is needed. The include below pulls in
// the moc output, required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestContinueWatchingChoice)
#include "tst_continue_watching_choice.moc"
