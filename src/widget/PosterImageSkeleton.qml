import QtQuick
import Corvane

// Waiting for a picture: a box whose shade moves once from 35 % to 85 % of the way
// between the panel colour and a lighter grey, then stays.
Rectangle {
    id: root

    readonly property color fromColor: "#20242E"
    readonly property color toColor: "#303541"
    property real progress: 0.35

    color: Qt.rgba(fromColor.r + (toColor.r - fromColor.r) * progress,
                   fromColor.g + (toColor.g - fromColor.g) * progress,
                   fromColor.b + (toColor.b - fromColor.b) * progress, 1)

    NumberAnimation on progress {
        from: 0.35
        to: 0.85
        duration: 900
        easing.type: Easing.InOutQuad
    }
}
