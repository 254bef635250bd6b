// What a popular card shows: the picture chosen by size (only http and https pictures are
// loaded), the meta line, the shelf icons and the avatar rule.

#include <QTest>

#include "view/popular/popular_layout.h"

using namespace corvane;

namespace {

// An empty argument leaves the optional URL unset instead of storing an empty string, so an empty
// table cell means that the item has no such picture.
PopularItemModel itemWith(const QString& poster, const QString& backdrop) {
    PopularItemModel m;
    m.itemId = 1;
    if (!poster.isEmpty()) {
        m.posterUrl = poster;
    }
    if (!backdrop.isEmpty()) {
        m.backdropUrl = backdrop;
    }
    return m;
}

// One URL is http and the other https, so both accepted schemes get loaded. They differ, so a
// result also tells which of the two was chosen.
const QString kPoster = QStringLiteral("http://gw.example/images/poster/1.jpg");
const QString kBackdrop = QStringLiteral("https://img.example/b/1.jpg");

}  // namespace

class TestPopularCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The size travels through the table as an int and is cast back to the enum in picture().
    void picture_data() {
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        const int large = int(PopularCardSize::large);
        const int medium = int(PopularCardSize::medium);
        const int small = int(PopularCardSize::small);
        // Medium prefers the poster, while large and small prefer the backdrop. The "only" rows
        // check that each size falls back to the other picture when its first choice is unset.
        QTest::newRow("medium: poster first") << kPoster << kBackdrop << medium << kPoster;
        QTest::newRow("medium: only a backdrop") << "" << kBackdrop << medium << kBackdrop;
        QTest::newRow("large: backdrop first") << kPoster << kBackdrop << large << kBackdrop;
        QTest::newRow("large: only a poster") << kPoster << "" << large << kPoster;
        QTest::newRow("small: backdrop first") << kPoster << kBackdrop << small << kBackdrop;
        QTest::newRow("small: only a poster") << kPoster << "" << small << kPoster;
        // An empty text stands for no picture. QString compares null and empty as equal, so either
        // result passes.
        QTest::newRow("neither") << ""
                                 << "" << medium << "";
        QTest::newRow("a file URL is not loaded") << "file:///etc/passwd"
                                                  << "" << medium << "";
        QTest::newRow("a qrc URL is not loaded") << "qrc:/qt/qml/Corvane/x.png"
                                                 << "" << medium << "";
        QTest::newRow("a data URL is not loaded") << "data:image/png;base64,AAAA"
                                                  << "" << medium << "";
        // The choice comes before the scheme check. Medium picks the ftp poster, which is then
        // refused, and the result is empty even though the backdrop beside it could be loaded.
        QTest::newRow("an ftp URL is not loaded")
            << "ftp://host/p.jpg" << kBackdrop << medium << "";
        // The scheme is matched without regard to case, and the URL comes back as it was written,
        // not lower-cased.
        QTest::newRow("upper-case scheme") << "HTTPS://img.example/p.jpg"
                                           << "" << medium << "HTTPS://img.example/p.jpg";
        // An accepted scheme is not enough, the URL must name a host too.
        QTest::newRow("http without a host") << "http:///p.jpg"
                                             << "" << medium << "";
    }
    void picture() {
        QFETCH(QString, poster);
        QFETCH(QString, backdrop);
        QFETCH(int, size);
        QFETCH(QString, expected);
        QCOMPARE(popularCardPicture(itemWith(poster, backdrop), static_cast<PopularCardSize>(size)),
                 expected);
    }

    // Year and rating are QVariant columns so that an invalid QVariant can stand for a value the
    // item lacks.
    void meta_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QStringList>("expected");
        // The order is year, type, rating. The rating is rounded to one decimal, so 7.86 reads
        // 7.9.
        QTest::newRow("movie, all known") << "movie" << QVariant(2021) << QVariant(7.86)
                                          << QStringList{"2021", "Filme", "TMDb 7.9"};
        QTest::newRow("series") << "series" << QVariant(2017) << QVariant(8.4)
                                << QStringList{"2017", "Serie", "TMDb 8.4"};
        // An unknown year or rating drops its entry from the list, leaving no blank text behind.
        // The type label remains.
        QTest::newRow("no year nor rating, series")
            << "series" << QVariant() << QVariant() << QStringList{"Serie"};
        QTest::newRow("no year nor rating, movie")
            << "movie" << QVariant() << QVariant() << QStringList{"Filme"};
        // A whole rating keeps its decimal, "8.0" and not "8".
        QTest::newRow("a rating of 8")
            << "movie" << QVariant() << QVariant(8.0) << QStringList{"Filme", "TMDb 8.0"};
        // Types other than "series" fall back to "Filme", as this row and the empty type show.
        QTest::newRow("live shows Filme")
            << "live" << QVariant() << QVariant() << QStringList{"Filme"};
        QTest::newRow("no type shows Filme")
            << "" << QVariant() << QVariant() << QStringList{"Filme"};
    }
    void meta() {
        QFETCH(QString, type);
        QFETCH(QVariant, year);
        QFETCH(QVariant, rating);
        QFETCH(QStringList, expected);
        PopularItemModel m;
        m.contentType = type;
        if (year.isValid()) {
            m.releaseYear = year.toLongLong();
        }
        if (rating.isValid()) {
            m.rating = rating.toDouble();
        }
        QCOMPARE(popularMetaTexts(m), expected);
    }

    void icons_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::newRow("tv") << "tv"
                            << "live_tv";
        QTest::newRow("rent") << "rent"
                              << "local_offer";
        QTest::newRow("theaters") << "theaters"
                                  << "theater_comedy";
        // A key without an icon of its own, the empty one included, gets the default icon.
        QTest::newRow("other") << "upcoming"
                               << "play_circle_filled";
        QTest::newRow("empty") << ""
                               << "play_circle_filled";
        QTest::newRow("case matters") << "TV"
                                      << "play_circle_filled";
    }
    void icons() {
        QFETCH(QString, key);
        QFETCH(QString, icon);
        QCOMPARE(popularIcon(key), icon);
    }

    // The rows a shelf is dealt into: each from its first item on, in order.
    void dealtRows() {
        PopularSectionModel section;
        // The ids 100 to 104 follow the position, so an item's id tells where a row begins.
        for (int i = 0; i < 5; ++i) {
            PopularItemModel m;
            m.itemId = 100 + i;
            section.items.append(m);
        }
        PopularLayout layout;
        const QVariantList rows = layout.sectionRows(QVariant::fromValue(section));
        QCOMPARE(rows.size(), 2);
        const auto first = rows[0].toMap();
        const auto second = rows[1].toMap();
        QCOMPARE(first.value("sizes").toStringList(), QStringList{"large"});
        QCOMPARE(second.value("sizes").toStringList(),
                 (QStringList{"medium", "medium", "small", "small"}));
        // A row's list runs to the end of the shelf and is not cut to its number of sizes. The
        // first row has one size but all 5 items, and the second starts at index 1, with 4 items
        // and id 101 in front.
        QCOMPARE(first.value("items").toList().size(), 5);
        const auto rest = second.value("items").toList();
        QCOMPARE(rest.size(), 4);
        QCOMPARE(rest.first().value<PopularItemModel>().itemId, qint64(101));
        QCOMPARE(layout.itemCount({QVariant::fromValue(section), QVariant::fromValue(section)}),
                 10);
        // A section without items is left out, so one of the two remains.
        QCOMPARE(layout
                     .shownSections(
                         {QVariant::fromValue(PopularSectionModel()), QVariant::fromValue(section)})
                     .size(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestPopularCard)
#include "tst_popular_card.moc"
