import QtQuick
import Corvane

// A shelf's icon, title and subtitle.
Item {
    id: header
    objectName: "popularSectionHeader"

    property var section

    implicitHeight: Math.max(42, texts.implicitHeight)

    Rectangle {
        id: badge
        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        radius: 13
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        AppIcon {
            objectName: "popularSectionIcon"
            anchors.centerIn: parent
            name: PopularLayout.sectionIcon(header.section ? header.section.icon : "")
            size: 22
            color: Theme.accent
        }
    }
    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "popularSectionTitle"
            width: parent.width
            text: header.section ? header.section.title : ""
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 25
            font.weight: Font.Black
        }
        Text {
            width: parent.width
            text: header.section ? header.section.subtitle : ""
            textFormat: Text.PlainText
            visible: text.length > 0
            color: "#B3B6C2"
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
