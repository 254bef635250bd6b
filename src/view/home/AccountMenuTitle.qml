import QtQuick
import Corvane

// A column title of the account menu.
Text {
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: Font.Black
    font.letterSpacing: 0.8
}
