import QtQuick
import Corvane

// The next-episode offer with its countdown; its play button takes the keyboard focus.
PlayerPromptCard {
    id: prompt

    property PlayerProgressActions progress

    width: 360
    badgeIcon: "skip_next"
    badgeColor: Theme.accent
    heading: "Proximo episodio"
    countdownText: progress ? progress.nextCountdownText : ""
    line: progress ? progress.nextTitle : ""
    fraction: progress ? progress.nextFraction : 0

    onVisibleChanged: if (visible) playNext.forceActiveFocus()

    PlayerPromptRoundButton {
        shortcuts: prompt.shortcuts
        objectName: "nextEpisodeCancel"
        iconName: "close"
        tooltip: "Cancelar autoplay"
        filled: false
        onClicked: prompt.progress.dismissNextEpisodePrompt()
    }
    PlayerPromptRoundButton {
        shortcuts: prompt.shortcuts
        id: playNext
        objectName: "nextEpisodePlay"
        iconName: "skip_next"
        tooltip: "Tocar proximo episodio"
        onClicked: prompt.progress.playNextEpisodeNowFromUi()
    }
}
