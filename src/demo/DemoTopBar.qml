import QtQuick
import Corvane

// A look-alike of the app's top bar; it takes no pointer input at all.
Item {
    id: root

    implicitHeight: 40
    enabled: false

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 22
            font.weight: Font.Black
            color: "white"
            text: "Corvane"
        }

        Item { width: 22; height: 1 }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            DemoTab { label: "Filmes em destaque"; selected: true }
            DemoTab { label: "Lancamentos" }
            DemoTab { label: "Series populares" }
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 280
        height: 38
        radius: height / 2
        color: Qt.rgba(0.09, 0.10, 0.13, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.family: "Material Icons"
                font.pixelSize: 20
                color: Qt.rgba(1, 1, 1, 0.6)
                text: "search"
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.55)
                text: "Buscar no catalogo"
            }
        }
    }
}
