import QtQuick
import Corvane

// A green circle with a dark double check mark: the title is watched.
Rectangle {
    id: root

    implicitWidth: 28
    implicitHeight: 28
    radius: width / 2
    color: "#63E6A9"

    AppIcon {
        anchors.centerIn: parent
        name: "done_all"
        size: 18
        color: "#0E1016"
    }
    HoverHandler { id: hover }
    AppToolTip {
        visible: hover.hovered
        delay: 300
        text: "Assistido"
    }
}
