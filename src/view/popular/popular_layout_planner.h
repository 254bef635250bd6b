#pragma once
// The popular shelves' mosaic: which rows a shelf of n titles gets (PopularLayoutPlanner),
// and how one row is laid out in the width it is given (gap, height, columns and cards).

#include <QList>
#include <QString>

namespace corvane {

enum class PopularCardSize { large, medium, small };

// "PopularCardSize." followed by the value's name.
QString popularCardSizeText(PopularCardSize size);
// "large", "medium" or "small", as QML reads a card's size.
QString popularCardSizeName(PopularCardSize size);

// One row's card sizes, left to right.
struct PopularLayoutRow {
    QList<PopularCardSize> sizes;

    int count() const { return static_cast<int>(sizes.size()); }
    bool operator==(const PopularLayoutRow&) const = default;
};

class PopularLayoutPlanner {
public:
    // One or two wide cards, then rows of three posters with a wide card after every two of
    // them, closed by a row that packs the last few titles. The rows' card counts add up to
    // count; below 1 there is no row.
    static QList<PopularLayoutRow> plan(int count);
};

// Row metrics for a row of the given width.
namespace popular_row {

// 12 px below 760 px, else 18 px.
qreal gap(qreal width);
// A poster row's height: a third of the width less 36, times 1.7, kept within 495..680.
qreal posterHeight(qreal width);
bool isMediumPairWithSmallStack(const PopularLayoutRow& row);
bool isMediumWithSmallGrid(const PopularLayoutRow& row);
// A wide row is 9/16 of its width within 520..760; poster rows and the two closing shapes
// take the poster height; any other shape 180.
qreal height(const PopularLayoutRow& row, qreal width);

// One card of a laid-out row: the index of its item among the row's items, its size and
// height.
struct Card {
    int item = 0;
    PopularCardSize size = PopularCardSize::medium;
    qreal height = 0;
    bool operator==(const Card&) const = default;
};
// A column of a row: one card, or a stack of two small cards.
struct Column {
    qreal x = 0;
    qreal width = 0;
    QList<Card> cards;
    bool operator==(const Column&) const = default;
};
struct Layout {
    qreal gap = 0;
    qreal height = 0;
    QList<Column> columns;
};
// Lays a row out for itemCount items (the row shows the first min(itemCount, row size)).
Layout layout(const PopularLayoutRow& row, int itemCount, qreal width);

}  // namespace popular_row
}  // namespace corvane
