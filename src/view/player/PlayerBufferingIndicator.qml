import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// While the stream fills its buffer: a small spinner and "Buffering...".
Rectangle {
    id: box

    width: row.implicitWidth + 36
    height: row.implicitHeight + 28
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.42)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            padding: 0
            running: box.visible
            Material.accent: Theme.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "Buffering..."
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
