import QtQuick
import Corvane

// A Material icon by its name: AppIcon { name: "close"; size: 16 }
Text {
    property string name
    property int size: 24

    text: name
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
