import QtQuick
import Corvane

// The translucent band that holds the category strip, in the page and pinned under the bar.
Item {
    id: surface

    default property alias content: holder.data

    implicitHeight: 56
    height: 56

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.64)
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(1, 1, 1, 0.06)
    }
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 10
    }
}
