import QtQuick
import QtQuick.Controls
import Corvane

// One tab button: accent tint, border and icon with a bright label when selected, plain
// with grey icon and label otherwise. Compact buttons are as wide as their content.
AbstractButton {
    id: control

    // {tab, icon, label}
    property var item
    property bool selected: false
    property bool compact: false

    hoverEnabled: true
    implicitWidth: contentRow.implicitWidth + 36
    implicitHeight: 50

    background: Rectangle {
        objectName: "settingsTabBackground"
        radius: 14
        color: control.selected ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
             : control.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        border.width: 1
        border.color: control.selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.06)
    }
    contentItem: Item {
        Row {
            id: contentRow
            anchors.verticalCenter: parent.verticalCenter
            x: 18
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.item ? control.item.icon : ""
                size: 20
                color: control.selected ? Theme.accent : Theme.textSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.item ? control.item.label : ""
                textFormat: Text.PlainText
                color: control.selected ? Theme.textPrimary : Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: control.selected ? Font.DemiBold : Font.Normal
            }
        }
    }
}
