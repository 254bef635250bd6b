import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// What an overlay page draws beneath its card: a blurred copy of the page under it
// (sigma 14) darkened by black at dimOpacity. Clicks on it go nowhere beneath; the window
// still moves by it.
Item {
    id: root

    // The page beneath; none draws only the dark layer.
    property Item source: null
    property real dimOpacity: 0.42
    // The dark layer's colour, for checks.
    readonly property alias color: dim.color

    anchors.fill: parent

    ShaderEffectSource {
        id: copy
        anchors.fill: parent
        sourceItem: root.source
        visible: false
        live: true
    }
    GaussianBlur {
        anchors.fill: parent
        visible: root.source !== null
        source: copy
        deviation: 14
        radius: 28
        samples: 57
    }
    Rectangle {
        id: dim
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, root.dimOpacity)
    }
    MouseArea {
        anchors.fill: parent
        onPressed: WindowShell.startMove()
    }
}
