import QtQuick
import QtQuick.Controls
import Corvane

// A round icon button of the person page's way out, its label as tooltip.
AbstractButton {
    id: control

    property string label
    property string iconName

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: control.label
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255,
                       control.down ? 0.92 : control.hovered ? 0.84 : 0.66)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 22
        color: "white"
    }
}
