import QtQuick
import Corvane

// A demo picture on its way: the shade runs once from 20 % to 72 % between two greys.
Rectangle {
    readonly property color fromColor: "#141820"
    readonly property color toColor: "#2A2F3A"
    property real progress: 0.2

    color: Qt.rgba(fromColor.r + (toColor.r - fromColor.r) * progress,
                   fromColor.g + (toColor.g - fromColor.g) * progress,
                   fromColor.b + (toColor.b - fromColor.b) * progress, 1)

    NumberAnimation on progress {
        from: 0.2
        to: 0.72
        duration: 920
        easing.type: Easing.InOutQuad
    }
}
