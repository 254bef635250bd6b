#pragma once
// Where a window of a given size goes when it is centred: on the display under the pointer,
// or on the primary display when the pointer is on none.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace corvane {

struct DisplayArea {
    QRect geometry;                  // the display's full area
    std::optional<QRect> available;  // its visible area (without taskbars), when it reports one
};

// Top-left corner for a window of windowSize. primaryIndex names the primary display in
// displays; an empty list gives (0, 0).
QPoint centredWindowPosition(const QSize& windowSize, const QList<DisplayArea>& displays,
                             int primaryIndex, const QPoint& pointer);

}  // namespace corvane
