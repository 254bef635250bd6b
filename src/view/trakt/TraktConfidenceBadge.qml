import QtQuick
import Corvane

// "Confiavel" in green for a reliable match, "Revisar" in red for every other.
Rectangle {
    id: root

    property bool high

    readonly property color tone: high ? "#63E6A9" : "#FF475B"

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    radius: 12
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
    Text {
        id: label
        anchors.centerIn: parent
        text: root.high ? "Confiavel" : "Revisar"
        textFormat: Text.PlainText
        color: root.tone
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Bold
    }
}
