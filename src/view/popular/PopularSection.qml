import QtQuick
import Corvane

// The top of a shelf in the list: its header and the 18 px above its first row. The rows
// follow as entries of their own, so that only the rows in view are built.
Column {
    id: shelf
    objectName: "popularSection"

    property var section

    PopularSectionHeader {
        width: shelf.width
        section: shelf.section
    }
    Item {
        width: 1
        height: 18
    }
}
