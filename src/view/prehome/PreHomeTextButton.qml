import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The forms' secondary action: a flat button with light text.
Button {
    id: control

    flat: true
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Material.foreground: Theme.textPrimary

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.textPrimary : Qt.rgba(1, 1, 1, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
