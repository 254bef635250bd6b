// Which source a popular card plays: the most recent one of a movie, the episode to go on
// with for a series, nothing when no source is active; and the orders and dates it uses.

#include <QTest>

#include "view/popular/popular_playback_source.h"

using namespace corvane;

namespace {

// "id [sNeM] [@time] [w] [off]": season and episode, last played ("@" alone: an empty
// text), watched, inactive.
CatalogSourceModel sourceFrom(const QString& spec) {
    // Anchored at both ends, so only a whole word such as "s1e3" counts as an episode. Static, so
    // the pattern is built once for all specs.
    static const QRegularExpression episode(QStringLiteral("^s(\\d+)e(\\d+)$"));
    const QStringList parts = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CatalogSourceModel s;
    // A first word that isn't a number gives id 0, which choice() uses for "no source", so specs
    // need a nonzero id.
    s.id = parts.value(0).toLongLong();
    s.isActive = true;
    for (const QString& part : parts.mid(1)) {
        const auto m = episode.match(part);
        if (m.hasMatch()) {
            s.seasonNumber = m.captured(1).toLongLong();
            s.episodeNumber = m.captured(2).toLongLong();
        } else if (part.startsWith(QLatin1Char('@'))) {
            // A bare "@" still assigns the field, with an empty text. That keeps "played at an
            // empty time" apart from a spec with no time, where the field is left untouched.
            s.lastPlayedAt = part.mid(1);
        } else if (part == QLatin1String("w")) {
            s.isWatched = true;
        } else if (part == QLatin1String("off")) {
            s.isActive = false;
        }
    }
    return s;
}

// Sources keep the order of the list, which decides between equal times and picks the first active
// source of an unplayed movie.
CatalogDetailModel detailOf(const QString& type, const QStringList& sources) {
    CatalogDetailModel d;
    d.item.id = 1;
    d.item.contentType = type;
    for (const auto& spec : sources) {
        d.sources.append(sourceFrom(spec));
    }
    return d;
}

// Fixed texts, not read from the clock, so results don't depend on the day the tests run. The
// leading "@" lets them be appended to a spec directly.
const QString kToday = QStringLiteral("@2026-12-16T10:00:00");
const QString kYesterday = QStringLiteral("@2026-12-15T21:00:00");
const QString kLastWeek = QStringLiteral("@2026-12-09 20:00:00");

}  // namespace

class TestPopularPlaybackSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<qint64>("expected");  // 0: none

        QTest::newRow("movie: one active never played") << "movie" << QStringList{"7"} << qint64(7);
        // Source 3 has the newest time but is inactive, so it drops out before times are compared
        // and 2 wins over 1.
        QTest::newRow("movie: yesterday over last week, inactive today ignored")
            << "movie" << QStringList{"1 " + kLastWeek, "2 " + kYesterday, "3 off " + kToday}
            << qint64(2);
        QTest::newRow("movie: none played gives the first active")
            << "movie" << QStringList{"4 off", "5", "6"} << qint64(5);
        // Source 9 wins although 3 has the lower id: for a movie, ids don't break a tie.
        QTest::newRow("movie: equal times keep the detail's order")
            << "movie" << QStringList{"9 " + kYesterday, "3 " + kYesterday} << qint64(9);
        QTest::newRow("live: treated as a movie")
            << "live" << QStringList{"1", "2 " + kToday} << qint64(2);
        QTest::newRow("all inactive")
            << "movie" << QStringList{"1 off", "2 off " + kToday} << qint64(0);
        QTest::newRow("no sources") << "series" << QStringList{} << qint64(0);
        QTest::newRow("series all inactive") << "series" << QStringList{"1 off s1e1"} << qint64(0);

        QTest::newRow("series: last played unwatched at 0 %")
            << "series"
            << QStringList{"10 s1e1 w " + kLastWeek, "12 s1e3 " + kToday, "11 s1e2 w " + kYesterday}
            << qint64(12);
        // Source 12 (s1e3) was played last and is watched, so the choice moves on to s1e4. Both 13
        // and 14 hold that episode and the lower id comes first. The unwatched s1e2 is passed over
        // because it lies before the last played one.
        QTest::newRow("series: last played watched gives the next episode, even watched")
            << "series" << QStringList{"14 s1e4 w", "12 s1e3 w " + kToday, "13 s1e4", "11 s1e2"}
            << qint64(13);
        // Source 5 holds the same s1e3 as the last played 20, so it is skipped; 30 is the next
        // real episode and is chosen even though it is watched.
        QTest::newRow("series: another copy of the same episode is not later")
            << "series" << QStringList{"20 s1e3 w " + kToday, "5 s1e3", "30 s2e1 w"} << qint64(30);
        QTest::newRow("series: a later season counts")
            << "series" << QStringList{"40 s2e1", "31 s1e9 w " + kToday} << qint64(40);
        // Nothing follows s1e3, so the search starts over from the beginning and stops at the
        // first unwatched episode, s1e2.
        QTest::newRow("series: last episode watched gives the first unwatched")
            << "series" << QStringList{"1 s1e1 w", "2 s1e2", "3 s1e3 w " + kToday} << qint64(2);
        QTest::newRow("series: last episode watched, all watched: the first")
            << "series" << QStringList{"2 s1e2 w", "1 s1e1 w", "3 s1e3 w " + kToday} << qint64(1);
        // Episode order is 4, 6, 5; source 4 is watched, so 6 is the first unwatched one, although
        // 5 is listed first.
        QTest::newRow("series: none played gives the first unwatched in episode order")
            << "series" << QStringList{"5 s2e1", "6 s1e2", "4 s1e1 w"} << qint64(6);
        QTest::newRow("series: none played, all watched: the first in episode order")
            << "series" << QStringList{"5 s2e1 w", "6 s1e2 w"} << qint64(6);
        QTest::newRow("series: no numbers, ordered by id")
            << "series" << QStringList{"9", "3", "7"} << qint64(3);
        // Source 8 sorts as season 0, episode 0, ahead of s1e1, despite its higher id.
        QTest::newRow("series: absent numbers count as 0")
            << "series" << QStringList{"2 s1e1", "8"} << qint64(8);
        // If the unreadable time counted as never played, the first unwatched episode, source 1,
        // would be chosen instead.
        QTest::newRow("series: an unreadable time still counts as played")
            << "series" << QStringList{"1 s1e1", "2 s1e2 @ontem"} << qint64(2);
        QTest::newRow("series: an empty time still counts as played")
            << "series" << QStringList{"1 s1e1", "2 s1e2 @"} << qint64(2);
        QTest::newRow("series: any readable time is newer than an unreadable one")
            << "series" << QStringList{"1 s1e1 @ontem", "2 s1e2 " + kLastWeek} << qint64(2);
        QTest::newRow("series: inactive sources are not candidates")
            << "series" << QStringList{"1 s1e1 w " + kToday, "2 s1e2 off", "3 s1e3"} << qint64(3);
    }
    void choice() {
        QFETCH(QString, type);
        QFETCH(QStringList, sources);
        QFETCH(qint64, expected);
        const auto chosen = popularPlaybackSource(detailOf(type, sources));
        // A missing result is mapped to 0 so that one comparison covers both outcomes.
        QCOMPARE(chosen ? chosen->id : qint64(0), expected);
    }

    void dates_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QDateTime>("expected");
        // Absent, empty and unreadable times all fall back to this local midnight, which is why
        // any later readable time sorts as newer.
        const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
        // An invalid QVariant stands for an absent time. The next row holds an empty string, which
        // is still a valid QVariant, so dates() passes it on as a present but empty text.
        QTest::newRow("none") << QVariant() << epoch;
        QTest::newRow("empty") << QVariant(QString()) << epoch;
        QTest::newRow("unreadable") << QVariant(QStringLiteral("ontem")) << epoch;
        QTest::newRow("with T") << QVariant(QStringLiteral("2026-12-15T21:00:00"))
                                << QDateTime(QDate(2026, 12, 15), QTime(21, 0), Qt::LocalTime);
        QTest::newRow("with a blank")
            << QVariant(QStringLiteral("2026-12-15 21:00:00"))
            << QDateTime(QDate(2026, 12, 15), QTime(21, 0), Qt::LocalTime);
    }
    void dates() {
        QFETCH(QVariant, text);
        QFETCH(QDateTime, expected);
        const std::optional<QString> value =
            text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;
        QCOMPARE(popularDate(value), expected);
    }

    void orders() {
        const auto a = sourceFrom("5 s1e2");
        const auto b = sourceFrom("3 s1e2");
        const auto c = sourceFrom("1 s2e1");
        // For the same episode the lower id comes first. Checking both directions shows the order
        // is strict, as sorting requires.
        QVERIFY(popularEpisodeOrder(b, a));
        QVERIFY(!popularEpisodeOrder(a, b));
        // The season decides before the id: s1e2 with id 5 precedes s2e1 with id 1.
        QVERIFY(popularEpisodeOrder(a, c));
        QVERIFY(popularEpisodeOrder(sourceFrom("9"), sourceFrom("1 s0e1")));
        QVERIFY(popularMostRecentSourceFirst(sourceFrom("1 " + kToday), sourceFrom("2")));
        // A source never played and one with an unreadable time both count as the epoch, so the
        // first doesn't come before the second.
        QVERIFY(!popularMostRecentSourceFirst(sourceFrom("1"), sourceFrom("2 @bad")));
    }
};

QTEST_GUILESS_MAIN(TestPopularPlaybackSource)
#include "tst_popular_playback_source.moc"
