import QtQuick
import Corvane

// The sources of a movie or a channel under the play button: one tile per source (the
// page gives at most ten), wrapping into rows, at most 760 px wide.
Column {
    id: root
    objectName: "movieSourceSelector"

    // [{title, subtitle, selected, watched, details, source}]
    property var tiles: []
    signal sourceSelected(var source)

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
        objectName: "movieSourceTiles"
        width: Math.min(760, root.width)
        spacing: 10
        Repeater {
            model: root.tiles
            UnifiedSourceOptionTile {
                required property var modelData
                title: modelData.title
                subtitle: modelData.subtitle
                selected: modelData.selected
                watched: modelData.watched
                details: modelData.details
                onClicked: root.sourceSelected(modelData.source)
            }
        }
    }
}
