import QtQuick
import QtQuick.Controls
import Corvane

// One window button of the popular screen's bar: a 30 px rounded square, a 16 px icon, an
// 18 px round splash and its text as tooltip; the danger look is in the accent colour.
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
        color: control.danger ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.12) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: control.danger ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.28) : Qt.rgba(1, 1, 1, 0.10)

        Rectangle {
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 9
            color: control.danger ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.30) : Qt.rgba(1, 1, 1, 0.16)
            opacity: control.pressed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 16
        color: control.danger ? Theme.accent : "#F8F8FB"
    }
}
