// The popular shelves' mosaic: the planner's rows for every count (closing cases first,
// then the rhythm), and one row's gap, height and arrangement at the widths that matter.

#include <QTest>

#include "view/popular/popular_layout_planner.h"

using namespace corvane;

namespace {

// Gives one letter per card in row order. A size that is neither large nor medium reads as S, so
// an added enum value would show up here as a small card.
QString letters(const PopularLayoutRow& row) {
    QString out;
    for (PopularCardSize size : row.sizes) {
        out += size == PopularCardSize::large    ? QLatin1Char('L')
               : size == PopularCardSize::medium ? QLatin1Char('M')
                                                 : QLatin1Char('S');
    }
    return out;
}

// Planner results are compared as one text, such as "L | MMSS" for 5 titles. A plan with no rows
// joins to the empty text, which is what counts of 0 and below are expected to give.
QString planText(int count) {
    QStringList rows;
    for (const auto& row : PopularLayoutPlanner::plan(count)) {
        rows.append(letters(row));
    }
    return rows.join(QStringLiteral(" | "));
}

// The reverse of letters(). It builds a row without the planner, so the height tests can also use
// shapes that invariants() would reject, such as "SS" or "LM". Any character other than L or M
// becomes a small card.
PopularLayoutRow rowFrom(const QString& text) {
    PopularLayoutRow row;
    for (QChar c : text) {
        row.sizes.append(c == QLatin1Char('L')   ? PopularCardSize::large
                         : c == QLatin1Char('M') ? PopularCardSize::medium
                                                 : PopularCardSize::small);
    }
    return row;
}

// Columns as text: "M0 M1 S2/S3" (size letter and item index; a stack joined by "/").
QString columnsText(const popular_row::Layout& layout) {
    QStringList columns;
    for (const auto& column : layout.columns) {
        QStringList cards;
        for (const auto& card : column.cards) {
            // The single size is wrapped in a row of its own so that letters() supplies the letter
            // and both texts share one mapping.
            cards.append(letters(PopularLayoutRow{{card.size}}) + QString::number(card.item));
        }
        columns.append(cards.join(QLatin1Char('/')));
    }
    return columns.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs a slot once for each row of its matching _data slot. The planner tests take only a
// title count, while the popular_row tests build a shape by hand and fix the width, so a planner
// change can't disturb the geometry tests.
class TestPopularLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The size travels as an int, which QTest can store without knowing the enum; sizeText() casts
    // it back.
    void sizeText_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("large") << int(PopularCardSize::large) << "PopularCardSize.large";
        QTest::newRow("medium") << int(PopularCardSize::medium) << "PopularCardSize.medium";
        QTest::newRow("small") << int(PopularCardSize::small) << "PopularCardSize.small";
    }
    void sizeText() {
        QFETCH(int, size);
        QFETCH(QString, text);
        QCOMPARE(popularCardSizeText(static_cast<PopularCardSize>(size)), text);
    }

    // The closing rows win over the rhythm: a remainder of 3, 4 or 5 right after two poster
    // rows closes the shelf instead of starting a wide row.
    void closingCases_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("rows");
        QTest::newRow("nothing") << 0 << "";
        QTest::newRow("negative") << -3 << "";
        // The remainder is what is left after the opening wide card: 2 titles leave 1, closed by
        // "M", and 6 leave 5, closed by "MSSSS".
        QTest::newRow("remainder 1") << 2 << "L | M";
        QTest::newRow("remainder 2") << 3 << "L | MM";
        QTest::newRow("remainder 3") << 4 << "L | MMM";
        QTest::newRow("remainder 4") << 5 << "L | MMSS";
        QTest::newRow("remainder 5") << 6 << "L | MSSSS";
        // 1 + 3 + 3 uses 7 of the 10 titles. The 3 left close the shelf as a third poster row,
        // where the rhythm alone would go on with a wide one.
        QTest::newRow("3 after two runs") << 10 << "L | MMM | MMM | MMM";
        QTest::newRow("4 after two runs, two wide") << 12 << "L | L | MMM | MMM | MMSS";
        QTest::newRow("5 after two runs, two wide") << 13 << "L | L | MMM | MMM | MSSSS";
    }
    void closingCases() {
        QFETCH(int, count);
        QFETCH(QString, rows);
        QCOMPARE(planText(count), rows);
    }

    void table_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("rows");
        // The index is the title count, so the order matters and no entry may be skipped. Entry 14
        // shows the rhythm going on: "L | L | MMM | MMM" places 8 titles, the 6 left are too many
        // to close with, so another "L" comes first and "MSSSS" takes the last 5.
        const char* expected[] = {
            "",
            "L",
            "L | M",
            "L | MM",
            "L | MMM",
            "L | MMSS",
            "L | MSSSS",
            "L | MMM | MMM",
            "L | MMM | MMSS",
            "L | MMM | MSSSS",
            "L | MMM | MMM | MMM",
            "L | L | MMM | MMM | MMM",
            "L | L | MMM | MMM | MMSS",
            "L | L | MMM | MMM | MSSSS",
            "L | L | MMM | MMM | L | MSSSS",
            "L | L | MMM | MMM | L | MMM | MMM",
            "L | L | MMM | MMM | L | MMM | MMSS",
            "L | L | MMM | MMM | L | MMM | MSSSS",
            "L | L | MMM | MMM | L | MMM | MMM | MMM",
            "L | L | MMM | MMM | L | MMM | MMM | MMSS",
            "L | L | MMM | MMM | L | MMM | MMM | MSSSS",
        };
        // The bound must match the last index of the array above; raising it without adding
        // entries would read past the end.
        for (int count = 0; count <= 20; ++count) {
            QTest::addRow("%d", count) << count << QString::fromLatin1(expected[count]);
        }
    }
    void table() {
        QFETCH(int, count);
        QFETCH(QString, rows);
        QCOMPARE(planText(count), rows);
    }

    // Up to 200 titles: every title gets a card, only the known shapes appear, and a run
    // of three poster rows happens only as the shelf's closing row.
    void invariants() {
        const QSet<QString> shapes{"L", "M", "MM", "MMM", "MMSS", "MSSSS"};
        for (int count = 0; count <= 200; ++count) {
            const auto rows = PopularLayoutPlanner::plan(count);
            int cards = 0;
            // Length of the current streak of poster rows; any other shape sets it back to 0.
            int run = 0;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QString shape = letters(rows[i]);
                QVERIFY2(shapes.contains(shape),
                         qPrintable(QStringLiteral("%1: %2").arg(count).arg(shape)));
                cards += rows[i].count();
                run = shape == QLatin1String("MMM") ? run + 1 : 0;
                const bool closing = i == rows.size() - 1;
                // Ten titles give "L | MMM | MMM | MMM": the streak reaches 3 on the last row and
                // passes. The same streak followed by another row fails, as does a fourth poster
                // row.
                QVERIFY2(run <= 2 || (run == 3 && closing),
                         qPrintable(QStringLiteral("count %1, row %2").arg(count).arg(i)));
            }
            QCOMPARE(cards, count);
            // A count of 0 has no rows, so first() may only be called from 1 title on.
            if (count >= 1) {
                QCOMPARE(letters(rows.first()), QStringLiteral("L"));
            }
            // The second wide row starts at 11 titles: 10 still give "L | MMM | MMM | MMM", while
            // 11 give "L | L | MMM | MMM | MMM".
            if (count >= 11) {
                QCOMPARE(letters(rows[1]), QStringLiteral("L"));
            }
        }
    }

    void gap_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("gap");
        QTest::newRow("700") << 700.0 << 12.0;
        QTest::newRow("759") << 759.0 << 12.0;
        // Pins the limit to the unrounded width: 759.5 rounded to 760 would already get the gap of
        // 18.
        QTest::newRow("759.5") << 759.5 << 12.0;
        QTest::newRow("760") << 760.0 << 18.0;
        QTest::newRow("1000") << 1000.0 << 18.0;
    }
    void gap() {
        QFETCH(qreal, width);
        QFETCH(qreal, gap);
        QCOMPARE(popular_row::gap(width), gap);
        // The gap stored in a layout must agree with the free function, since callers may take it
        // from either.
        QCOMPARE(popular_row::layout(rowFrom("MMM"), 3, width).gap, gap);
    }

    void rowHeight_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        // Three columns with two gaps of 18 leave 964, so a column is about 321.3 wide, and 1.7
        // times that is the poster height.
        const qreal poster1000 = (1000.0 - 36) / 3 * 1.7;  // about 546.3
        QTest::newRow("wide 1000") << "L" << 1000.0 << 562.5;
        QTest::newRow("posters 1000") << "MMM" << 1000.0 << poster1000;
        QTest::newRow("pair and stack 1000") << "MMSS" << 1000.0 << poster1000;
        QTest::newRow("one and grid 1000") << "MSSSS" << 1000.0 << poster1000;
        // A lone poster, or a pair, keeps the height of a three-column row although its cards are
        // wider.
        QTest::newRow("one poster 1000") << "M" << 1000.0 << poster1000;
        QTest::newRow("two posters 1000") << "MM" << 1000.0 << poster1000;
        // Unclamped, a wide row is 0.5625 of the width: 393.75 at 700, raised to 520, and 1125 at
        // 2000, cut to 760. Poster rows have their own limits: about 383 is raised to 495 and
        // about 1113 is cut to 680.
        QTest::newRow("wide 700 clamps") << "L" << 700.0 << 520.0;
        QTest::newRow("posters 700 clamp") << "MMM" << 700.0 << 495.0;
        QTest::newRow("wide 2000 clamps") << "L" << 2000.0 << 760.0;
        QTest::newRow("posters 2000 clamp") << "MMM" << 2000.0 << 680.0;
        // Shapes the height rule doesn't know get a fixed 180, whatever cards they hold.
        QTest::newRow("other shape") << "SS" << 1000.0 << 180.0;
        QTest::newRow("wide and poster") << "LM" << 1000.0 << 180.0;
    }
    void rowHeight() {
        QFETCH(QString, shape);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QCOMPARE(popular_row::height(rowFrom(shape), width), height);
    }

    void arrangement_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("columns");
        // The shape limits how many items are used: a wide row takes item 0 and leaves the other
        // four.
        QTest::newRow("wide") << "L" << 5 << "L0";
        QTest::newRow("posters") << "MMM" << 3 << "M0 M1 M2";
        QTest::newRow("posters, two items given") << "MMM" << 2 << "M0 M1";
        QTest::newRow("pair and stack") << "MMSS" << 4 << "M0 M1 S2/S3";
        QTest::newRow("pair and stack, more given") << "MMSS" << 9 << "M0 M1 S2/S3";
        // With its second small card missing, the stack stays as a column holding one card.
        QTest::newRow("pair and stack, short") << "MMSS" << 3 << "M0 M1 S2";
        QTest::newRow("one and grid") << "MSSSS" << 5 << "M0 S1/S2 S3/S4";
        // One item short, the small cards are no longer paired: each gets its own column, giving
        // four instead of three. This differs from the short "MMSS" row above, which keeps its
        // column count.
        QTest::newRow("one and grid, short") << "MSSSS" << 4 << "M0 S1 S2 S3";
        QTest::newRow("nothing given") << "MMM" << 0 << "";
    }
    void arrangement() {
        QFETCH(QString, shape);
        QFETCH(int, items);
        QFETCH(QString, columns);
        QCOMPARE(columnsText(popular_row::layout(rowFrom(shape), items, 1000)), columns);
    }

    // Columns share the width equally, g apart; cards fill the column's height, a stack's
    // two cards are (h - g) / 2 each.
    void columnsAndStacks() {
        const auto row = popular_row::layout(rowFrom("MMSS"), 4, 1000);
        QCOMPARE(row.gap, 18.0);
        QCOMPARE(row.columns.size(), 3);
        const qreal columnWidth = (1000.0 - 2 * 18) / 3;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(row.columns[i].width, columnWidth);
            // Each step is one column plus one gap, so the columns start at 0, about 339.3 and
            // about 678.7, and the last one ends at 1000.
            QCOMPARE(row.columns[i].x, i * (columnWidth + 18));
        }
        QCOMPARE(row.columns[0].cards[0].height, row.height);
        const qreal small = (row.height - 18) / 2;
        // The expected height is derived from row.height, so a wrong row height would agree with
        // itself. The literal ties it to a known figure: (546.27 - 18) / 2 is about 264.13.
        QVERIFY(qAbs(small - 264.1) < 0.05);
        QCOMPARE(row.columns[2].cards[0].height, small);
        QCOMPARE(row.columns[2].cards[1].height, small);

        const auto wide = popular_row::layout(rowFrom("L"), 1, 1000);
        QCOMPARE(wide.columns.size(), 1);
        QCOMPARE(wide.columns[0].width, 1000.0);
        QCOMPARE(wide.columns[0].cards[0].height, 562.5);

        // One or two posters are wider than a third, with the same height.
        const auto two = popular_row::layout(rowFrom("MM"), 2, 1000);
        // Two columns share what one gap leaves: 982 / 2 = 491 each, against about 321.3 in a row
        // of three.
        QCOMPARE(two.columns[0].width, (1000.0 - 18) / 2);
        QCOMPARE(two.height, popular_row::layout(rowFrom("MMM"), 3, 1000).height);
    }
};

QTEST_GUILESS_MAIN(TestPopularLayout)
#include "tst_popular_layout.moc"
