import QtQuick
import Corvane

// A credit's TMDB rating: a golden star and the value with one decimal, on a small dark
// chip. Shown for every rating there is, 0 included.
Rectangle {
    id: root
    objectName: "ratingBadge"

    property string text

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.78)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "star"
            size: 14
            color: "#FFD45C"
        }
        Text {
            objectName: "ratingBadgeText"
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
