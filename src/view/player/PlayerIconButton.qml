import QtQuick
import QtQuick.Controls
import Corvane

// A plain icon button of the player's controls, under a tooltip.
AbstractButton {
    id: control

    property string iconName
    property string tooltip
    property int iconSize: 26
    property color iconColor: Theme.textPrimary

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 500

    background: Rectangle {
        radius: width / 2
        color: control.down ? Qt.rgba(1, 1, 1, 0.16) : control.hovered ? Qt.rgba(1, 1, 1, 0.08)
                                                                       : "transparent"
    }
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }
}
