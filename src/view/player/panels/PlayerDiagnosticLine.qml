import QtQuick
import Corvane

// One diagnostic reading: the label in grey taking the width, then the value in bold.
Item {
    id: line

    property string label
    property string value

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 12

    Text {
        id: labelText
        objectName: "diagnosticLabel"
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: line.label
        color: Theme.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    Text {
        id: valueText
        objectName: "diagnosticValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, line.width * 0.62)
        textFormat: Text.PlainText
        text: line.value
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: 800
    }
}
