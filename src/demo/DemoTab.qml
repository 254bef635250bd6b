import QtQuick
import Corvane

Rectangle {
    id: root

    property string label
    property bool selected: false

    implicitWidth: text.implicitWidth + 28
    implicitHeight: 34
    radius: height / 2
    color: selected ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.78) : Qt.rgba(0.09, 0.10, 0.13, 0.55)
    border.width: 1
    border.color: selected ? "#FF475B" : Qt.rgba(1, 1, 1, 0.10)

    Text {
        id: text
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Bold
        color: "white"
        text: root.label
    }
}
