import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The app's one tooltip. Material's own reads its text as markup and fetches any <img> it
// names; this one shows the text as written, inside the window, a few lines at most with
// an ellipsis where it is cut.
ToolTip {
    id: tip
    objectName: "appToolTip"

    // A longer text is cut before it is laid out: laying out 100 KB for four visible lines
    // costs time and memory for nothing.
    readonly property int maxChars: 600
    readonly property int maxLines: 4
    readonly property real maxWidth: 420
    readonly property Item overlay: Overlay.overlay
    readonly property real roomWidth: overlay ? overlay.width - 2 * margins : maxWidth
    readonly property real roomHeight: overlay ? overlay.height - 2 * margins : implicitHeight

    width: Math.max(0, Math.min(implicitWidth, maxWidth, roomWidth))
    height: Math.max(0, Math.min(implicitHeight, roomHeight))

    contentItem: Text {
        objectName: "appToolTipText"
        text: tip.text.length > tip.maxChars ? tip.text.substring(0, tip.maxChars) + "\u2026" : tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: tip.maxLines
        color: tip.Material.foreground
    }
}
