import QtQuick
import Corvane

// Three rows of card-shaped placeholders while the first page loads; the same padding and
// tile rule as the grid.
Item {
    id: root
    objectName: "catalogSkeletonGrid"

    readonly property real innerWidth: Math.max(0, width - 48)
    readonly property int columns: Math.min(12, Math.max(1, Math.floor((innerWidth + 18) / 208)))
    readonly property real tileWidth: (innerWidth - (columns - 1) * 18) / columns
    readonly property real tileHeight: tileWidth / 0.68
    readonly property int cardCount: columns * 3

    implicitHeight: 10 + 3 * tileHeight + 2 * 18 + 32

    Grid {
        x: 24
        y: 10
        columns: root.columns
        spacing: 18

        Repeater {
            model: root.cardCount
            delegate: Rectangle {
                objectName: "catalogSkeletonCard"
                width: root.tileWidth
                height: root.tileHeight
                radius: 14
                color: "#161920"

                CatalogShimmerBlock {
                    id: picture
                    x: 14
                    y: 14
                    width: parent.width - 28
                    height: parent.height - 28 - 12 - 16 - 8 - 14
                    radius: 14
                }
                CatalogShimmerBlock {
                    id: line1
                    x: 14
                    y: picture.y + picture.height + 12
                    width: (parent.width - 28) * 0.86
                    height: 16
                }
                CatalogShimmerBlock {
                    x: 14
                    y: line1.y + line1.height + 8
                    width: (parent.width - 28) * 0.58
                    height: 14
                }
            }
        }
    }
}
