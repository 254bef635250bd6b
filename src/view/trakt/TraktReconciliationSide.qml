import QtQuick
import Corvane

// One side of a row: a small label, the title and its details.
Column {
    id: root

    property string label
    property string title
    property string details

    spacing: 3
    Text {
        width: parent.width
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Bold
    }
    Text {
        width: parent.width
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.Bold
    }
    Text {
        width: parent.width
        text: root.details
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
