import QtQuick
import Corvane

// One label/value line of the import status card: the label in a fixed column, the value
// taking the rest and wrapping.
Item {
    id: root
    property string label
    property string value

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    Text {
        id: labelText
        objectName: "importStatusRowLabel"
        width: 150
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: valueText
        objectName: "importStatusRowValue"
        x: 158
        width: root.width - x
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
