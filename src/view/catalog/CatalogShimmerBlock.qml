import QtQuick
import Corvane

// A placeholder block whose colour breathes between the panel tone and a lighter one.
Rectangle {
    id: block
    radius: 10
    color: "#20242E"

    SequentialAnimation on color {
        loops: Animation.Infinite
        running: block.visible
        ColorAnimation { to: "#343A46"; duration: 1100; easing.type: Easing.InOutQuad }
        ColorAnimation { to: "#20242E"; duration: 1100; easing.type: Easing.InOutQuad }
    }
}
