import QtQuick
import Corvane

// The catalogue preparation after a recovery: a sparkle, the seconds left and a bar.
Rectangle {
    id: root
    objectName: "importPreparationCard"

    property real progress
    property int remainingSeconds

    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: Qt.rgba(0x63 / 255, 0xE6 / 255, 0xA9 / 255, 0.08)

    Column {
        id: column
        x: 18
        y: 14
        width: root.width - 36
        spacing: 10
        Row {
            spacing: 10
            AppIcon {
                name: "auto_awesome"
                size: 20
                color: "#63E6A9"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "importPreparationText"
                text: ImportPresentation.preparationText(root.remainingSeconds)
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.08)
            Rectangle {
                objectName: "importPreparationBar"
                width: parent.width * Math.max(0, Math.min(1, root.progress))
                height: parent.height
                radius: 3
                color: "#63E6A9"
                Behavior on width { NumberAnimation { duration: 300 } }
            }
        }
    }
}
