import QtQuick
import Corvane

Rectangle {
    id: root

    property string icon: "movie"

    color: "#171A22"

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        font.family: "Material Icons"
        font.pixelSize: 34
        color: Qt.rgba(1, 1, 1, 0.4)
        text: root.icon
    }
}
