import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The player screen: one source of one catalogue title, full window, on top of the screen
// that opened it. Built as PlayerView { item; source; startFullscreen } on a page route; it
// pops its route with a PlayerResult. The logic is PlayerViewState's; this file lays out.
FocusScope {
    id: view
    objectName: "playerView"

    property var item
    property var source
    property bool startFullscreen: false
    property Navigator navigator
    // False leaves the video surface out and the engine draws nowhere (no OpenGL needed).
    property bool videoOutput: true

    readonly property PlayerViewState playerState: viewState
    readonly property PlayerSessionController ui: viewState.controller

    // The navigator hands Escape to the screen, which closes through its own path.
    function handleEscape() {
        return viewState.handleEscape()
    }

    PlayerViewState {
        id: viewState
        item: view.item
        source: view.source
        startFullscreen: view.startFullscreen
        videoOutput: view.videoOutput
        navigator: view.navigator
        routeItem: view
        onFocusRequested: focusNode.forceActiveFocus()
    }

    Component.onCompleted: viewState.start()
    Component.onDestruction: viewState.dispose()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The video surface, bound once to the screen's engine. It exists from the start so
    // its render context is ready by the time the media opens.
    Loader {
        id: videoSurface
        objectName: "playerVideoSurface"
        anchors.fill: parent
        active: view.videoOutput && viewState.engine !== null
        sourceComponent: MpvVideoItem {
            objectName: "playerVideoItem"
            fitMode: viewState.videoFit
            Component.onCompleted: engine = viewState.engine
        }
    }

    // The keyboard focus node ("player-focus"); the player's shortcuts are handled here.
    Item {
        id: focusNode
        objectName: "player-focus"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => {
            event.accepted = viewState.input.handleKey(event.key, event.modifiers, event.isAutoRepeat)
        }
    }

    // Until the engine is prepared: a black page, with a spinner once the wait is long
    // enough to be seen, nothing else.
    BusyIndicator {
        objectName: "playerStartSpinner"
        anchors.centerIn: parent
        visible: viewState.startSpinnerShown
        running: visible
        width: 28
        height: 28
        padding: 0
        Material.accent: Theme.accent
    }

    // Once ready, from the bottom up: pointer handling, buffering, the error card, the
    // control scrims, title bar, drag strip and bottom controls, the next-episode and ending
    // prompts, the side panel, the OSD and the seek preview.
    Item {
        id: readyLayer
        objectName: "playerReadyLayer"
        anchors.fill: parent
        visible: view.ui.ready

        // Hover and the cursor; taps and double taps are the gesture layer's, beside its drag.
        MouseArea {
            objectName: "playerPointerArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            cursorShape: view.ui.cursorVisible ? Qt.ArrowCursor : Qt.BlankCursor
            onPositionChanged: viewState.showControls()
        }

        // Taps, wheel and horizontal drag seeking over the video, under every control.
        PlayerGestureLayer {
            anchors.fill: parent
            playerState: viewState
        }

        // While buffering, once the wait is long enough to be seen.
        PlayerBufferingIndicator {
            objectName: "playerBuffering"
            anchors.centerIn: parent
            visible: viewState.bufferingShown
        }

        PlayerErrorCard {
            objectName: "playerErrorCard"
            anchors.centerIn: parent
            visible: viewState.hasPlaybackError
            message: viewState.playbackError
            onBack: viewState.closePlayer()
        }

        // Scrims, title bar, drag strip, bottom controls and the end-of-playback prompts.
        PlayerOverlay {
            objectName: "playerOverlay"
            anchors.fill: parent
            playerState: viewState
        }

        // The side panel; nothing of it while no panel is open.
        PlayerSidePanel {
            objectName: "playerSidePanel"
            anchors.fill: parent
            playerState: viewState
        }

        PlayerOsd {
            objectName: "playerOsd"
            anchors.centerIn: parent
            shown: view.ui.hasOsdText
            text: view.ui.osdText
            icon: view.ui.osdIcon
        }

        PlayerSeekPreview {
            objectName: "playerSeekPreview"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 110
            visible: view.ui.draggingSeek
            targetMs: view.ui.seekPreviewMs
        }
    }
}
