import QtQuick
import Corvane

// No picture to show: the panel colour with the content's icon in the centre.
Rectangle {
    id: root

    property string icon: "movie"

    color: "#20242E"

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        font.family: "Material Icons"
        font.pixelSize: 24
        color: "white"
        text: root.icon
    }
}
