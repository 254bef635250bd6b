import QtQuick
import Corvane

// The watched check of the hero's poster and of the season and episode cards: a green
// double check while watched, a grey single one otherwise; disabled while its change runs.
DetailRoundIconButton {
    id: control
    objectName: "watchedToggleButton"

    property bool watched
    property bool busy
    property string watchedTip
    property string unwatchedTip

    enabled: !busy
    iconName: watched ? "done_all" : "check"
    iconColor: watched ? "#63E6A9" : "#B3B6C2"
    tip: watched ? watchedTip : unwatchedTip
}
