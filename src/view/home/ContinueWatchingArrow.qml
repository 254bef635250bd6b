import QtQuick
import QtQuick.Controls
import Corvane

// A round arrow over the continue-watching list; while hidden it lets clicks through.
AbstractButton {
    id: control

    property bool shown
    property string iconName
    property string tip

    width: 42
    height: 42
    hoverEnabled: true
    // Shown only under the pointer: the keyboard's Tab passes it by.
    focusPolicy: Qt.NoFocus
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 140 } }

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: control.tip
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, control.hovered ? 0.86 : 0.68)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 26
        color: "white"
    }
}
