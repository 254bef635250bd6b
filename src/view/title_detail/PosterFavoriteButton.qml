import QtQuick
import Corvane

// The poster's star: gold and filled for a favourite, grey and outlined otherwise.
DetailRoundIconButton {
    property bool favorite
    property bool busy

    enabled: !busy
    iconName: favorite ? "star" : "star_border"
    iconColor: favorite ? "#FFC857" : "#B3B6C2"
    tip: favorite ? "Remover dos favoritos" : "Marcar como favorito"
}
