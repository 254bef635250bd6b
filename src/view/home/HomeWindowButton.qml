import QtQuick
import QtQuick.Controls
import Corvane

// One of the window buttons: a 30 px rounded square with a 16 px icon and a tooltip.
AbstractButton {
    id: control

    property string iconName
    property string tip
    property bool danger: false

    hoverEnabled: true
    implicitWidth: 30
    implicitHeight: 30
    focusPolicy: Qt.NoFocus

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: control.tip
    }

    background: Rectangle {
        radius: 8
        color: control.hovered ? (control.danger ? Qt.rgba(1, 0.28, 0.36, 0.18) : Qt.rgba(1, 1, 1, 0.10))
                               : "transparent"
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 16
        color: control.danger ? Theme.accent : "white"
    }
}
