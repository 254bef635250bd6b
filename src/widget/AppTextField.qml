import QtQuick
import QtQuick.Controls
import Corvane

// The app's text field: dark fill, 1 px outline of radius 14 that turns accent on focus.
TextField {
    id: control

    color: Theme.textPrimary
    placeholderTextColor: Theme.textSecondary
    selectionColor: Theme.accent
    selectedTextColor: "#FFFFFF"
    font.family: Theme.fontFamily
    font.pixelSize: 15
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        objectName: "appTextFieldBackground"
        implicitWidth: 240
        implicitHeight: 48
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: Theme.fieldBorderWidth
        border.color: control.activeFocus ? Theme.fieldOutlineFocused : Theme.fieldOutline
    }
}
