import QtQuick
import Corvane

// A faintly lit tile with a round icon, a title, one line under it and a button at the end.
Rectangle {
    id: root

    property string icon
    property color iconColor: "#FF475B"
    property string title
    property string text
    property alias textObjectName: line.objectName
    default property alias action: actionSlot.data

    implicitHeight: Math.max(72, column.implicitHeight + 32)
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.045)

    Rectangle {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
        AppIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 22
            color: root.iconColor
        }
    }

    Column {
        id: column
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: actionSlot.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Text {
            id: line
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }

    Item {
        id: actionSlot
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
