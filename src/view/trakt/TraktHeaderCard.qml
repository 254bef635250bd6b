import QtQuick
import Corvane

// Which profile the link applies to, and whether it is linked.
Rectangle {
    id: root

    property bool linked
    property string title
    property string text

    readonly property color stateColor: linked ? "#63E6A9" : "#FF475B"

    implicitHeight: 88
    radius: 18
    color: Qt.rgba(1, 1, 1, 0.05)

    Rectangle {
        id: avatar
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: 24
        color: Qt.rgba(root.stateColor.r, root.stateColor.g, root.stateColor.b, 0.16)
        AppIcon {
            anchors.centerIn: parent
            name: root.linked ? "link" : "link_off"
            color: root.stateColor
        }
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "traktHeaderCardTitle"
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            objectName: "traktHeaderCardText"
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
