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

    AppToolTip {
        visible: control.hovered && control.tooltip !== ""
        delay: 500
        text: control.tooltip
    }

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
