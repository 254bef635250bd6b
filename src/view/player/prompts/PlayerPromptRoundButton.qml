import QtQuick
import QtQuick.Controls
import Corvane

// A round button of the prompt cards, filled or outlined, under a tooltip.
AbstractButton {
    id: control

    property string iconName
    property string tooltip
    property bool filled: true
    property color fillColor: Theme.accent
    property color iconColor: Theme.textPrimary
    // The player's shortcuts: they see every key first, so Space stays play and pause while
    // this button holds the focus; what they leave (Return, Enter) presses the button.
    property Item shortcuts: null

    implicitWidth: 38
    implicitHeight: 38
    hoverEnabled: true
    Keys.forwardTo: shortcuts ? [shortcuts] : []
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    AppToolTip {
        visible: control.hovered && control.tooltip !== ""
        delay: 500
        text: control.tooltip
    }

    background: Rectangle {
        radius: width / 2
        color: control.filled ? (control.down ? Qt.darker(control.fillColor, 1.2) : control.fillColor)
                              : (control.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
        border.width: control.filled ? (control.activeFocus ? 2 : 0) : 1
        border.color: control.filled ? Theme.textPrimary : Qt.rgba(1, 1, 1, 0.4)
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 20
        color: control.iconColor
    }
}
