import QtQuick
import Corvane

// The quality choices. Only the automatic one exists: a tap shows a message and nothing
// else changes. Opened and closed with the Q key; it has no close button.
PlayerPanelSection {
    id: panel
    objectName: "playerQualityPanel"

    property PlayerPanelContent content

    title: "Qualidade"

    Repeater {
        model: panel.content ? panel.content.qualityOptions : []
        PlayerPanelTile {
            objectName: "qualityTile_" + modelData.label
            width: parent ? parent.width : 0
            label: modelData.label
            selected: modelData.selected
            onTapped: panel.content.selectQuality(modelData.label)
        }
    }
}
