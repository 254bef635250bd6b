import QtQuick
import Corvane

// One shelf: its header, then its titles dealt out to the planned rows, row after row.
Column {
    id: shelf
    objectName: "popularSection"

    property var section
    property PopularViewState actions

    PopularSectionHeader {
        width: shelf.width
        section: shelf.section
    }
    Item {
        width: 1
        height: 18
    }
    Repeater {
        model: PopularLayout.sectionRows(shelf.section)
        delegate: PopularCardsRow {
            required property var modelData
            width: shelf.width
            sizes: modelData.sizes
            items: modelData.items
            actions: shelf.actions
        }
    }
}
