import QtQuick
import Corvane

// A small dark pill with an icon in the given colour and a text.
Rectangle {
    id: root
    property string iconName
    property string text
    property color tint: "#FFD45C"

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.68)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 14
            color: root.tint
        }
        Text {
            objectName: "badgeText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
