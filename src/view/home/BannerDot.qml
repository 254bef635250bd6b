import QtQuick
import QtQuick.Controls
import Corvane

// One dot under the banner's slides; the current one is long and red.
AbstractButton {
    id: control
    objectName: "bannerDot"

    property bool active

    width: active ? 28 : 8
    height: 8
    hoverEnabled: true
    // A pointer's shortcut to a slide: the keyboard's Tab passes it by.
    focusPolicy: Qt.NoFocus
    Behavior on width { NumberAnimation { duration: 180 } }

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: "Ir para banner"
    }
    background: Rectangle {
        radius: 4
        color: control.active ? Theme.accent : Qt.rgba(1, 1, 1, 0.45)
    }
    contentItem: Item {}
}
