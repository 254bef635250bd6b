import QtQuick
import Corvane

// "Ir para" and the target time, while a drag or keyboard seek is being chosen.
Rectangle {
    id: preview

    property real targetMs: 0

    width: label.implicitWidth + 36
    height: label.implicitHeight + 24
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.68)

    Text {
        id: label
        objectName: "seekPreviewText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: "Ir para " + PlayerFormat.time(preview.targetMs)
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: 900
    }
}
