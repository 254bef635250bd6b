import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Corvane

// The player's controls over the video, from the bottom up: wheel and drag seeking, the
// scrims, the title bar, the top drag strip, the bottom controls (seek bar and control row)
// and the next-episode and ending prompts. Everything acts through the screen's state.
Item {
    id: overlay
    objectName: "playerOverlay"

    property PlayerViewState playerState
    readonly property PlayerSessionController ui: playerState ? playerState.controller : null
    readonly property PlayerInputActions input: playerState ? playerState.input : null
    readonly property PlayerProgressActions progress: playerState ? playerState.progress : null
    readonly property bool controlsShown: ui ? ui.controlsVisible : true
    readonly property bool live: playerState ? playerState.isLive : true

    // Keys that a focused prompt button leaves reach the player's shortcuts.
    Keys.onPressed: (event) => {
        if (overlay.input)
            event.accepted = overlay.input.handleKey(event.key, event.modifiers, event.isAutoRepeat)
    }

    // ---- scrims ----
    Rectangle {
        objectName: "playerTopScrim"
        anchors.top: parent.top
        width: parent.width
        height: 88
        enabled: false
        opacity: overlay.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.72) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.36) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    Rectangle {
        objectName: "playerBottomScrim"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 164
        enabled: false
        opacity: overlay.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.42) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.78) }
        }
    }

    // ---- title bar: fades but keeps its place, so its buttons act while hidden ----
    Item {
        id: titleBar
        objectName: "playerTitleBar"
        anchors.top: parent.top
        width: parent.width
        height: 58
        opacity: overlay.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        PlayerWindowDragArea {
            id: titleDrag
            objectName: "playerTitleDragArea"
            anchors.left: parent.left
            anchors.right: rightButtons.left
            height: parent.height
            playerState: overlay.playerState

            PlayerIconButton {
                id: backButton
                objectName: "playerBackButton"
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                iconSize: 22
                iconName: "arrow_back"
                tooltip: "Voltar"
                onClicked: overlay.playerState.closePlayer()
            }
            Column {
                anchors.left: backButton.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "playerTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: overlay.playerState ? overlay.playerState.title : ""
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: 900
                }
                Text {
                    objectName: "playerSubtitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: overlay.playerState ? overlay.playerState.displayTitle : ""
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        Row {
            id: rightButtons
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            PlayerIconButton {
                objectName: "playerMinimizeButton"
                iconName: "minimize"
                tooltip: "Minimizar"
                onClicked: if (overlay.Window.window) overlay.Window.window.showMinimized()
            }
            PlayerIconButton {
                objectName: "playerMaximizeButton"
                readonly property bool maximized: overlay.ui ? overlay.ui.maximized : false
                iconName: maximized ? "filter_none" : "crop_square"
                tooltip: maximized ? "Restaurar" : "Maximizar"
                onClicked: overlay.playerState.toggleMaximize()
            }
            PlayerIconButton {
                objectName: "playerCloseButton"
                iconName: "close"
                tooltip: "Fechar"
                onClicked: overlay.playerState.closePlayer()
            }
        }
    }

    // ---- top drag strip, always there ----
    PlayerWindowDragArea {
        objectName: "playerTopDragStrip"
        x: 96
        width: Math.max(0, parent.width - 96 - 144)
        height: 14
        playerState: overlay.playerState
    }

    // ---- bottom controls ----
    Item {
        id: bottomControls
        objectName: "playerBottomControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.controlsShown ? 0 : -126
        height: controlsColumn.implicitHeight + 26
        opacity: overlay.controlsShown ? 1 : 0
        Behavior on anchors.bottomMargin {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Column {
            id: controlsColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 28
            anchors.rightMargin: 28
            spacing: 10

            PlayerSeekBar {
                objectName: "playerSeekBar"
                width: parent.width
                live: overlay.live
                positionMs: overlay.ui ? overlay.ui.positionMs : 0
                durationMs: overlay.ui ? overlay.ui.durationMs : 0
                onSeekRequested: (ms) => overlay.input.seekToNow(ms)
            }

            Item {
                id: controlRow
                width: parent.width
                height: 68

                PlayerVolumeControl {
                    id: volumeControl
                    objectName: "playerVolume"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    volume: overlay.ui ? overlay.ui.volume : 100
                    volumeBeforeMute: overlay.ui ? overlay.ui.volumeBeforeMute : 100
                    mutedFlag: overlay.ui ? overlay.ui.muted : false
                    onToggleMute: overlay.input.toggleMuteNow()
                    onVolumeRequested: (v) => overlay.input.setVolumeNow(v)
                }

                // Centred; in a narrow window it moves left so that it stops short of the
                // right group instead of running into the speed label.
                Row {
                    id: centreGroup
                    objectName: "playerCentreGroup"
                    anchors.verticalCenter: parent.verticalCenter
                    x: Math.max(volumeControl.collapsedWidth + 8,
                                Math.min((parent.width - width) / 2, rightGroup.x - 8 - width))
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "fast_rewind"
                        tooltip: "Voltar 5 minutos (Ctrl + seta esquerda)"
                        onPressed: overlay.input.seekRelativeNow(-300)
                    }
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "keyboard_double_arrow_left"
                        tooltip: "Voltar 30 segundos (Shift + seta esquerda)"
                        onPressed: overlay.input.seekRelativeNow(-30)
                    }
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "chevron_left"
                        tooltip: "Voltar 10 segundos (seta esquerda)"
                        onPressed: overlay.input.seekRelativeNow(-10)
                    }
                    Item { width: 12; height: 1 }
                    AbstractButton {
                        id: playButton
                        objectName: "playerPlayButton"
                        readonly property bool playing: overlay.ui ? overlay.ui.playing : false
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        height: 64
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        AppToolTip {
                            visible: playButton.hovered
                            delay: 500
                            text: playButton.playing ? "Pausar (Espaco)" : "Reproduzir (Espaco)"
                        }
                        onClicked: overlay.input.togglePlayNow()
                        background: Rectangle {
                            radius: 32
                            color: playButton.down ? Qt.darker(Theme.accent, 1.2)
                                 : playButton.hovered ? Qt.lighter(Theme.accent, 1.1) : Theme.accent
                        }
                        contentItem: AppIcon {
                            name: playButton.playing ? "pause" : "play_arrow"
                            size: 36
                        }
                    }
                    Item { width: 12; height: 1 }
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "chevron_right"
                        tooltip: "Avancar 10 segundos (seta direita)"
                        onPressed: overlay.input.seekRelativeNow(10)
                    }
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "keyboard_double_arrow_right"
                        tooltip: "Avancar 30 segundos (Shift + seta direita)"
                        onPressed: overlay.input.seekRelativeNow(30)
                    }
                    PlayerSeekStepButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "fast_forward"
                        tooltip: "Avancar 5 minutos (Ctrl + seta direita)"
                        onPressed: overlay.input.seekRelativeNow(300)
                    }
                }

                Row {
                    id: rightGroup
                    objectName: "playerRightGroup"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    AbstractButton {
                        id: speedButton
                        objectName: "playerSpeedButton"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: Math.max(44, speedLabel.implicitWidth + 16)
                        implicitHeight: 44
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        AppToolTip {
                            visible: speedButton.hovered
                            delay: 500
                            text: "Velocidade"
                        }
                        onClicked: overlay.input.cycleSpeedNow()
                        background: Rectangle {
                            radius: 22
                            color: speedButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                        }
                        contentItem: Text {
                            id: speedLabel
                            objectName: "playerSpeedLabel"
                            textFormat: Text.PlainText
                            text: PlayerFormat.speed(overlay.ui ? overlay.ui.speed : 1)
                            color: Theme.textPrimary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: 900
                        }
                    }
                    PlayerIconButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "aspect_ratio"
                        tooltip: "Proporcao"
                        onClicked: overlay.input.togglePanelNow(PlayerSessionController.AspectRatio)
                    }
                    PlayerIconButton {
                        objectName: "playerCastButton"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "cast"
                        tooltip: "Cast"
                        onClicked: overlay.playerState.cast.openCastPanelNow()
                    }
                    PlayerIconButton {
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "monitor_heart"
                        tooltip: "Diagnostico"
                        onClicked: overlay.input.togglePanelNow(PlayerSessionController.Diagnostic)
                    }
                    PlayerIconButton {
                        objectName: "playerFullscreenButton"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: overlay.ui && overlay.ui.fullscreen ? "fullscreen_exit" : "fullscreen"
                        tooltip: "Fullscreen"
                        onClicked: overlay.playerState.toggleFullscreen()
                    }
                }
            }
        }
    }

    // ---- the end-of-playback prompts, above the control bar while it shows ----
    PlayerPromptNextEpisode {
        objectName: "playerNextEpisodePrompt"
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.controlsShown ? 148 : 28
        progress: overlay.progress
        shortcuts: overlay
        visible: overlay.progress ? overlay.progress.nextPromptShown : false
        onVisibleChanged: if (!visible && overlay.playerState) overlay.playerState.onWindowFocus()
    }
    PlayerPromptEnding {
        objectName: "playerEndingPrompt"
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.controlsShown ? 148 : 28
        progress: overlay.progress
        shortcuts: overlay
        displayTitle: overlay.playerState ? overlay.playerState.displayTitle : ""
        visible: overlay.progress ? overlay.progress.endingPromptShown : false
        onVisibleChanged: if (!visible && overlay.playerState) overlay.playerState.onWindowFocus()
    }
}
