import QtQuick
import Corvane

// Height a state view takes as a segment of a scroll view: the rest of the visible area
// below it, and never less than its own content.
QtObject {
    id: fill

    property Item target
    property bool enabled: false
    property real contentHeight: 0

    function findFlickable(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (p.contentY !== undefined && p.flickableDirection !== undefined)
                return p
        }
        return null
    }

    readonly property Item flickable: enabled && target ? findFlickable(target) : null
    readonly property real height: flickable
        ? Math.max(contentHeight, flickable.height - Math.max(0, target.y - flickable.originY))
        : contentHeight
}
