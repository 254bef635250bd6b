import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The strip of demo cards: one row the user cannot scroll; cards past the edge are cut.
// The cards' rounded corners come from one mask over the whole strip (one offscreen layer
// for the strip, not one per card).
Item {
    id: root

    property var items: DemoCatalog.stripItems
    readonly property real cardWidth: DemoCatalog.cardWidth(width)
    readonly property int cardRadius: 8
    readonly property int cardSpacing: 16

    clip: true
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Item {
            width: root.width
            height: root.height
            Row {
                spacing: root.cardSpacing
                Repeater {
                    model: root.items.length
                    Rectangle {
                        width: root.cardWidth
                        height: root.height
                        radius: root.cardRadius
                    }
                }
            }
        }
    }

    Row {
        height: parent.height
        spacing: root.cardSpacing

        Repeater {
            model: root.items
            DemoPosterCard {
                width: root.cardWidth
                height: root.height
                radius: root.cardRadius
                item: modelData
            }
        }
    }
}
