import QtQuick
import Corvane

// The panel above the shelves: what the screen shows and how many titles it found.
Rectangle {
    id: intro
    objectName: "popularIntro"

    property int itemCount: 0

    implicitHeight: Math.max(54, texts.implicitHeight) + 48
    radius: 22
    color: Qt.rgba(1, 1, 1, 0.045)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Rectangle {
        id: badge
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 54
        height: 54
        radius: 16
        color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
        AppIcon {
            anchors.centerIn: parent
            name: "local_fire_department"
            size: 28
            color: Theme.accent
        }
    }
    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            width: parent.width
            text: "Populares que ja estao na sua biblioteca"
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Black
        }
        Text {
            objectName: "popularIntroCount"
            width: parent.width
            text: intro.itemCount + " titulos encontrados por tmdb_id nas listas atuais do TMDb."
            textFormat: Text.PlainText
            color: "#B3B6C2"
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
