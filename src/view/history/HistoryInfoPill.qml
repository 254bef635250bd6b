import QtQuick
import Corvane

// An icon in its colour and a text, on a faint white pill.
Rectangle {
    id: root

    property string icon
    property color iconColor: "white"
    property string text

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.07)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 16
            color: root.iconColor
        }
        Text {
            objectName: "historyPillText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
