import QtQuick
import Corvane

// A small dark pill: the rating star in gold and the rating with one decimal.
Rectangle {
    id: root

    property string text

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 24
    radius: 12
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
            objectName: "favoriteRatingText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
