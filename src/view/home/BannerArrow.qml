import QtQuick
import QtQuick.Controls
import Corvane

// A round arrow at an edge of the banner; while hidden it lets clicks through.
AbstractButton {
    id: control

    property bool shown
    property string iconName
    property string tip

    width: 54
    height: 54
    hoverEnabled: true
    // Shown only under the pointer: the keyboard's Tab passes it by.
    focusPolicy: Qt.NoFocus
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 160 } }

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: control.tip
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, control.hovered ? 0.62 : 0.42)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 34
        color: "white"
    }
}
