import QtQuick
import Corvane

// "#" and the 1-based rank on a dark pill.
Rectangle {
    id: badge
    objectName: "popularRankBadge"

    property int rank: 1

    width: label.implicitWidth + 20
    height: label.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.46)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    Text {
        id: label
        objectName: "popularRankText"
        anchors.centerIn: parent
        text: "#" + badge.rank
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Black
    }
}
