import QtQuick
import Corvane

// A credit section with nothing to show: a dark strip with a red info icon and the text.
Rectangle {
    id: root
    objectName: "personEmptyStrip"

    property string text

    implicitHeight: row.implicitHeight + 36
    radius: 16
    color: Qt.rgba(0x20 / 255, 0x24 / 255, 0x2E / 255, 0.82)

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        AppIcon {
            objectName: "personEmptyStripIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: "info"
            size: 22
            color: Theme.accent
        }
        Text {
            objectName: "personEmptyStripText"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 34
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }
}
