/*
 * Picks one display and computes the corner that puts the window in its middle. The first display
 * in the list that holds the pointer wins.
 */
#include "window_centring.h"

namespace corvane {

QPoint centredWindowPosition(const QSize& windowSize, const QList<DisplayArea>& displays,
                             int primaryIndex, const QPoint& pointer) {
    if (displays.isEmpty()) {
        return {0, 0};
    }
    const DisplayArea* chosen = nullptr;
    for (const DisplayArea& display : displays) {
        // The area that is tested is the visible area's corner with the display's full size.
        const QPoint corner =
            display.available ? display.available->topLeft() : display.geometry.topLeft();
        if (QRect(corner, display.geometry.size()).contains(pointer)) {
            chosen = &display;
            break;
        }
    }
    if (!chosen) {
        // A primary index outside the list falls back to the first display.
        chosen =
            &displays.at(primaryIndex >= 0 && primaryIndex < displays.size() ? primaryIndex : 0);
    }
    const QSize visibleSize = chosen->available && !chosen->available->isEmpty()
                                  ? chosen->available->size()
                                  : chosen->geometry.size();
    const QPoint visibleCorner = chosen->available ? chosen->available->topLeft() : QPoint(0, 0);
    // A visible area of 1920x1040 at (0, 40) and a window of 1280x720 give x = 320 and y = 40 +
    // 160 = 200. A window larger than the area starts left of it or above it.
    return {visibleCorner.x() + (visibleSize.width() - windowSize.width()) / 2,
            visibleCorner.y() + (visibleSize.height() - windowSize.height()) / 2};
}

}  // namespace corvane
