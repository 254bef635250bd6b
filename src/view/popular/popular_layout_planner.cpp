/*
 * Plans a shelf's rows from its title count alone, then works out one row's geometry from its
 * shape and width. plan adds wide cards and poster rows until five or fewer titles are left for a
 * closing row; layout splits a row into columns, using gap and height as its measures. The two
 * halves meet in the row's list of sizes: the closing shapes are recognised by exact comparison,
 * so a changed order in plan must be matched in the two shape tests.
 */
#include "view/popular/popular_layout_planner.h"

#include <algorithm>

namespace corvane {

namespace {

using S = PopularCardSize;

PopularLayoutRow rowOf(std::initializer_list<PopularCardSize> sizes) {
    return PopularLayoutRow{QList<PopularCardSize>(sizes)};
}

PopularLayoutRow mediums(int n) {
    return PopularLayoutRow{QList<PopularCardSize>(n, S::medium)};
}

}  // namespace

QString popularCardSizeName(PopularCardSize size) {
    switch (size) {
        case S::large:
            return QStringLiteral("large");
        case S::medium:
            return QStringLiteral("medium");
        case S::small:
            return QStringLiteral("small");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("medium");
}

QString popularCardSizeText(PopularCardSize size) {
    return QStringLiteral("PopularCardSize.") + popularCardSizeName(size);
}

// For 15 titles: a wide card leaves 14, the second wide card 13, two poster rows 7, another wide
// card 6, a poster row 3, and the last three close the shelf. That is 1+1+3+3+1+3+3 = 15.
QList<PopularLayoutRow> PopularLayoutPlanner::plan(int count) {
    QList<PopularLayoutRow> rows;
    if (count < 1) {
        return rows;
    }
    rows.append(rowOf({S::large}));
    int remaining = count - 1;
    // The second wide opener needs at least 11 titles in all, one of them already placed.
    if (remaining >= 10) {
        rows.append(rowOf({S::large}));
        remaining -= 1;
    }
    int run = 0;  // three-poster rows since the last wide one
    while (remaining > 0) {
        // The closing cases come first: a remainder of 3 closes with a third poster row.
        if (remaining <= 3) {
            rows.append(mediums(remaining));
            return rows;
        }
        if (remaining == 4) {
            rows.append(rowOf({S::medium, S::medium, S::small, S::small}));
            return rows;
        }
        if (remaining == 5) {
            rows.append(rowOf({S::medium, S::small, S::small, S::small, S::small}));
            return rows;
        }
        if (run < 2) {
            rows.append(mediums(3));
            ++run;
            remaining -= 3;
        } else {
            rows.append(rowOf({S::large}));
            run = 0;
            remaining -= 1;
        }
    }
    // Reached only for a single title. A step in the loop starts with at least 6 titles and takes
    // at most 3, so one of the closing cases always returns first.
    return rows;
}

namespace popular_row {

qreal gap(qreal width) {
    return width < 760 ? 12 : 18;
}

qreal posterHeight(qreal width) {
    // At 936 px this is 900 / 3 * 1.7 = 510; the upper bound is reached at 1236 px. Below 760 px,
    // where the gap narrows to 12, the lower bound of 495 applies anyway.
    return std::clamp((width - 36) / 3 * 1.7, 495.0, 680.0);
}

bool isMediumPairWithSmallStack(const PopularLayoutRow& row) {
    return row.sizes == QList<PopularCardSize>{S::medium, S::medium, S::small, S::small};
}

bool isMediumWithSmallGrid(const PopularLayoutRow& row) {
    return row.sizes == QList<PopularCardSize>{S::medium, S::small, S::small, S::small, S::small};
}

qreal height(const PopularLayoutRow& row, qreal width) {
    if (row.sizes == QList<PopularCardSize>{S::large}) {
        // A 1280 px row is 720 high; below about 924 px the floor of 520 takes over.
        return std::clamp(width * 9 / 16, 520.0, 760.0);
    }
    // all_of is true for an empty list, so without the first test a row without sizes would get
    // the poster height.
    const bool allMedium = !row.sizes.isEmpty() && std::all_of(row.sizes.cbegin(), row.sizes.cend(),
                                                               [](S s) { return s == S::medium; });
    if (allMedium || isMediumPairWithSmallStack(row) || isMediumWithSmallGrid(row)) {
        return posterHeight(width);
    }
    return 180;
}

Layout layout(const PopularLayoutRow& row, int itemCount, qreal width) {
    Layout out;
    out.gap = gap(width);
    out.height = height(row, width);
    const qreal g = out.gap;
    const qreal h = out.height;
    // Two small cards and the gap between them fill the row's height: at 510 with an 18 px gap
    // each gets 246.
    const qreal smallHeight = (h - g) / 2;
    QList<QList<Card>> columns;
    auto single = [&](int item, S size) { columns.append(QList<Card>{Card{item, size, h}}); };
    auto stack = [&](int first) {
        columns.append(QList<Card>{Card{first, S::small, smallHeight},
                                   Card{first + 1, S::small, smallHeight}});
    };
    // The stacked shapes need all their items. With fewer, the last branch gives each shown card a
    // full-height column, so no card points past the items.
    if (isMediumPairWithSmallStack(row) && itemCount >= 4) {
        single(0, S::medium);
        single(1, S::medium);
        stack(2);
    } else if (isMediumWithSmallGrid(row) && itemCount >= 5) {
        single(0, S::medium);
        stack(1);
        stack(3);
    } else {
        // A negative item count shows nothing, and a count above the row's size is cut to it.
        const int shown = std::min(std::max(itemCount, 0), row.count());
        for (int i = 0; i < shown; ++i) {
            single(i, row.sizes[i]);
        }
    }
    const auto n = static_cast<qreal>(columns.size());
    // The gaps between columns come off first: three columns in 936 px are (936 - 36) / 3 = 300
    // wide and start at 0, 318 and 636. An empty row skips the division by zero.
    const qreal columnWidth = n > 0 ? (width - (n - 1) * g) / n : 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        out.columns.append(
            Column{static_cast<qreal>(i) * (columnWidth + g), columnWidth, columns[i]});
    }
    return out;
}

}  // namespace popular_row
}  // namespace corvane
