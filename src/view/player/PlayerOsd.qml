import QtQuick
import Corvane

// The short on-screen message (full screen, window, volume …); fades out when cleared.
Rectangle {
    id: osd

    property bool shown: false
    property string text
    property string icon: "info"

    width: row.implicitWidth + 40
    height: row.implicitHeight + 28
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.62)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 100 } }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: osd.icon
            size: 24
        }
        Text {
            objectName: "playerOsdText"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: osd.shown ? osd.text : ""
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
    }
}
