import QtQuick
import Corvane

// One grey fact of a card's meta line.
Text {
    textFormat: Text.PlainText
    color: "#B3B6C2"
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.Medium
}
