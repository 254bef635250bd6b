import QtQuick
import Corvane

// One chip of the category strip: a choice chip, accent border and tint when selected.
Rectangle {
    id: chip

    property string label
    property bool selected
    property bool draggable

    implicitWidth: text.implicitWidth + 28
    implicitHeight: 34
    radius: 8
    color: selected ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.24) : "#161920"
    border.width: 1
    border.color: selected ? Theme.accent : "#313540"

    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        color: chip.selected ? "white" : "#D9DBE2"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
}
