import QtQuick
import Corvane

// The selected card's mark over its picture: an accent border with a soft accent glow.
// It takes no input.
Item {
    property real radius: 16

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.28)
    }
    Rectangle {
        objectName: "selectedPosterBorder"
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
    }
}
