import QtQuick
import Corvane

// The ending countdown: the player closes when it runs out; its button closes now.
PlayerPromptCard {
    id: prompt

    property PlayerProgressActions progress
    property string displayTitle

    width: 340
    badgeIcon: "done_all"
    badgeColor: "#63E6A9"
    heading: progress ? progress.endingHeading : ""
    countdownText: progress ? progress.endingCountdownText : ""
    line: displayTitle
    fraction: progress ? progress.endingFraction : 0

    onVisibleChanged: if (visible) closeNow.forceActiveFocus()

    PlayerPromptRoundButton {
        shortcuts: prompt.shortcuts
        id: closeNow
        objectName: "endingClose"
        iconName: "check"
        tooltip: "Fechar player"
        fillColor: "#63E6A9"
        iconColor: "black"
        onClicked: prompt.progress.dismissEndingPromptAndClose()
    }
}
