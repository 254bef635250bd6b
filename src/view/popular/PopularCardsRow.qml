import QtQuick
import Corvane

// One row of a shelf's mosaic, laid out in the width it gets: equal columns g apart, a
// column holding one card or a stack of two small ones. Shows the first k items, k being
// the smaller of the row's size count and the number of items given.
Item {
    id: row
    objectName: "popularCardsRow"

    property var sizes: []
    property var items: []
    property PopularViewState actions

    readonly property var plan: PopularLayout.rowLayout(sizes, items.length, width)

    implicitHeight: plan.height + plan.gap
    height: implicitHeight

    Repeater {
        model: row.plan.columns
        delegate: Item {
            id: column
            required property var modelData
            x: modelData.x
            width: modelData.width
            height: row.plan.height

            Repeater {
                model: column.modelData.cards
                delegate: PopularCard {
                    required property var modelData
                    required property int index
                    y: index * (modelData.height + row.plan.gap)
                    width: column.width
                    height: modelData.height
                    item: row.items[modelData.index]
                    size: modelData.size
                    actions: row.actions
                }
            }
        }
    }
}
