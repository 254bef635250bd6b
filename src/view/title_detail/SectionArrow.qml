import QtQuick
import Corvane

// A scroll arrow over a row: fades over 140 ms and lets the pointer through while hidden.
DetailRoundIconButton {
    id: control

    property bool shown

    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    iconSize: 28
    tip: iconName === "chevron_left" ? "Rolar para esquerda" : "Rolar para direita"
    Behavior on opacity { NumberAnimation { duration: 140 } }
}
