import QtQuick
import QtQuick.Controls
import Corvane

// A type chip of the app bar: label and count; the selected one has an accent border and tint.
AbstractButton {
    id: chip

    property string label
    property int count: 0
    property bool selected: false

    hoverEnabled: true
    implicitHeight: 36
    implicitWidth: chipText.implicitWidth + 28
    focusPolicy: Qt.TabFocus
    // Return and Enter press the chip as Space does.
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    background: Rectangle {
        radius: 18
        color: chip.selected ? Qt.rgba(1, 0.28, 0.36, 0.16)
             : chip.hovered ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.selected || chip.visualFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Text {
        id: chipText
        text: chip.label + " " + chip.count
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? "white" : Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
}
