import QtQuick
import Corvane

// The strip of demo cards: one row the user cannot scroll; cards past the edge are cut.
Item {
    id: root

    property var items: DemoCatalog.stripItems
    readonly property real cardWidth: DemoCatalog.cardWidth(width)

    clip: true

    Row {
        height: parent.height
        spacing: 16

        Repeater {
            model: root.items
            DemoPosterCard {
                width: root.cardWidth
                height: root.height
                item: modelData
            }
        }
    }
}
