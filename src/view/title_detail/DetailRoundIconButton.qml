import QtQuick
import QtQuick.Controls
import Corvane

// A round icon button on a dark translucent disc, with the app's plain-text tooltip. The
// poster's star and check marks and the rows' arrows are built on it.
AbstractButton {
    id: control

    property string iconName
    property color iconColor: "white"
    property int iconSize: 22
    property string tip

    implicitWidth: 42
    implicitHeight: 42
    hoverEnabled: true

    HoverToolTip {
        shown: control.hovered && control.tip.length > 0
        text: control.tip
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, control.hovered ? 0.86 : 0.66)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        opacity: control.enabled ? 1 : 0.6
    }
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }
}
