import QtQuick
import Corvane

Rectangle {
    id: root

    property real rating

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 22
    radius: height / 2
    color: Qt.rgba(0.03, 0.04, 0.06, 0.78)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            font.family: "Material Icons"
            font.pixelSize: 13
            color: "#FFC857"
            text: "star"
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 11
            font.weight: Font.Bold
            color: "white"
            text: root.rating.toFixed(1)
        }
    }
}
