import QtQuick
import Corvane

// The lists a series is found in: one tile per label, "Label (n)", most sources first (the
// page gives at most eight), wrapping into rows, at most 700 px wide.
Column {
    id: root
    objectName: "seriesSourceAvailability"

    // [{title, selected, label}]
    property var tiles: []
    signal labelSelected(string label)

    spacing: 12

    Text {
        text: "Fontes disponiveis"
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
        font.letterSpacing: 0.6
    }
    Flow {
        objectName: "seriesSourceTiles"
        width: Math.min(700, root.width)
        spacing: 10
        Repeater {
            model: root.tiles
            UnifiedSourceOptionTile {
                required property var modelData
                title: modelData.title
                selected: modelData.selected
                details: false
                onClicked: root.labelSelected(modelData.label)
            }
        }
    }
}
