import QtQuick
import Corvane

// A demo picture on its way: the shade runs once from 20 % to 72 % between two greys.
// The second grey is laid over the first at that share of opacity (the same blend), so
// the render thread runs the shade and the UI thread has no frame to take part in.
Rectangle {
    readonly property color fromColor: "#141820"
    readonly property color toColor: "#2A2F3A"

    color: fromColor

    Rectangle {
        anchors.fill: parent
        color: parent.toColor
        opacity: 0.2

        OpacityAnimator on opacity {
            from: 0.2
            to: 0.72
            duration: 920
            easing.type: Easing.InOutQuad
        }
    }
}
