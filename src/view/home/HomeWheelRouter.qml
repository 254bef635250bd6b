import QtQuick
import Corvane

// Laid over a horizontal list of the home screen: a vertical wheel scrolls the page, a
// horizontal one the list. Clicks and drags pass through to the list.
Item {
    id: router

    property Flickable list
    // The home's grid: its scrollByUser(y) moves the page as the user's own scroll.
    property Flickable page

    function clampedX(x) {
        const left = list.originX - list.leftMargin
        const right = list.originX + list.contentWidth + list.rightMargin - list.width
        return Math.max(left, Math.min(x, Math.max(left, right)))
    }
    function clampedY(y) {
        const top = page.originY - page.topMargin
        const bottom = page.originY + page.contentHeight + page.bottomMargin - page.height
        return Math.max(top, Math.min(y, Math.max(top, bottom)))
    }
    // A wheel notch is 120 units; pixel deltas from touchpads are used as they come.
    function step(pixel, angle) {
        return pixel !== 0 ? pixel : angle
    }

    // A view applies new rows at its next frame; a wheel handled before then (a loaded
    // machine handles input first) would be held to the old extent, so both views apply them
    // now.
    function layOut(view) {
        if (view && typeof view.forceLayout === "function")
            view.forceLayout()
    }

    WheelHandler {
        id: wheel
        target: null
        onWheel: (event) => {
            router.layOut(router.list)
            router.layOut(router.page)
            const dx = router.step(event.pixelDelta.x, event.angleDelta.x)
            const dy = router.step(event.pixelDelta.y, event.angleDelta.y)
            if (Math.abs(dy) >= Math.abs(dx)) {
                if (router.page)
                    router.page.scrollByUser(router.clampedY(router.page.contentY - dy))
            } else if (router.list) {
                router.list.contentX = router.clampedX(router.list.contentX - dx)
            }
            event.accepted = true
        }
    }
}
