import QtQuick
import Corvane

// A titled panel: accent icon, title, then its content.
Rectangle {
    id: root

    property string title
    property string icon
    default property alias content: body.data

    implicitHeight: body.y + body.childrenRect.height + 22
    radius: 20
    color: "#1C202A"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: titleRow
        x: 22
        y: 20
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 22
            color: Theme.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
        }
    }

    Item {
        id: body
        x: 22
        y: titleRow.y + titleRow.height + 18
        width: root.width - 44
        height: childrenRect.height
    }
}
