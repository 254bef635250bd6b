import QtQuick

// A thin line between groups of readings, 12 px clear above and below.
Item {
    implicitHeight: 25

    Rectangle {
        y: 12
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
