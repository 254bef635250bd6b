import QtQuick
import Corvane

// A paging arrow over a credit carousel: a chevron on a translucent dark disc.
DetailRoundIconButton {
    iconSize: 28
}
