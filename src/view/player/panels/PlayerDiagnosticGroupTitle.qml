import QtQuick
import Corvane

// The title of a group of readings.
Text {
    property string title

    text: title
    textFormat: Text.PlainText
    bottomPadding: 6
    color: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: 900
}
