import QtQuick
import QtQuick.Layouts
import Corvane

// A labelled text field of the pre-home forms; the label sits above the field.
ColumnLayout {
    id: root

    property alias label: caption.text
    property alias field: input
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    signal accepted()

    spacing: 6

    Text {
        id: caption
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    AppTextField {
        id: input
        Layout.fillWidth: true
        passwordCharacter: "\u2022"
        onAccepted: root.accepted()
    }
}
