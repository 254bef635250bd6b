import QtQuick
import Corvane

// The app's tooltip for a control of this page that shows one while hovered, made the first
// time it is wanted: a page of many such controls makes none of them while it opens.
Loader {
    id: root

    property bool shown
    property string text
    property int delay: 400

    anchors.fill: parent
    active: false
    onShownChanged: if (shown) active = true
    sourceComponent: AppToolTip {
        parent: root.parent
        delay: root.delay
        text: root.text
    }
    // Made hidden, then bound: the delay runs from the first hover as it does for a tooltip
    // made beforehand, and leaving fades it out as before.
    onLoaded: item.visible = Qt.binding(() => root.shown)
}
