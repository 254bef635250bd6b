import QtQuick
import QtQuick.Controls
import Corvane

// The player's side panel, one at a time as the screen's state says: quality, cast,
// diagnostics or aspect ratio. Nothing of it is on screen while no panel is open. It fills
// the screen and places its box against the right side; a content taller than the box
// scrolls inside it, and neither clicks nor the wheel pass through it to the video.
Item {
    id: side

    property PlayerViewState playerState
    readonly property PlayerSessionController ui: playerState ? playerState.controller : null
    readonly property int panel: ui ? ui.panel : PlayerSessionController.None

    // Each panel opens at its top.
    onPanelChanged: scroller.contentY = 0

    PlayerPanelContent {
        id: panelContent
        objectName: "playerPanelContent"
        playerState: side.playerState
    }

    Rectangle {
        id: box
        objectName: "playerPanelBox"
        anchors.top: parent.top
        anchors.topMargin: 76
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 112
        width: 360
        visible: side.panel !== PlayerSessionController.None
        color: Qt.rgba(0x17 / 255, 0x1A / 255, 0x22 / 255, 0.88)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        radius: 8

        // Takes what the content leaves: presses (so no tap or double tap reaches the
        // video) and the wheel, which scrolls the panel a fixed step per notch and never
        // reaches the player's seek or volume.
        MouseArea {
            objectName: "playerPanelInputStop"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            // Nor can the video's drag handler take a press of the panel over as a seek.
            preventStealing: true
            onDoubleClicked: (mouse) => { mouse.accepted = true }
            onWheel: (wheel) => {
                wheel.accepted = true
                const step = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y
                                                      : wheel.angleDelta.y / 120 * 48
                const end = Math.max(0, scroller.contentHeight - scroller.height)
                scroller.contentY = Math.max(0, Math.min(end, scroller.contentY - step))
            }
        }

        // A horizontal drag that starts on the panel stays the panel's: the video's seek
        // drag beneath would otherwise take it over from the panel's buttons.
        DragHandler {
            objectName: "playerPanelDragStop"
            target: null
            yAxis.enabled: false
            dragThreshold: 8
            // It takes the drag from the panel's own buttons and gives it to no one.
            grabPermissions: PointerHandler.CanTakeOverFromItems
                             | PointerHandler.CanTakeOverFromHandlersOfDifferentType
                             | PointerHandler.CanTakeOverFromHandlersOfSameType
        }

        Flickable {
            id: scroller
            objectName: "playerPanelScroller"
            anchors.fill: parent
            anchors.margins: 18
            clip: true
            contentWidth: width
            contentHeight: body.height
            boundsBehavior: Flickable.StopAtBounds
            // Scrolled by the wheel (above) and its bar; a press on it stays the panel's.
            interactive: false
            ScrollBar.vertical: scrollBar

            // A Loader keeps its last height once it unloads: only the open panel's
            // Loader is visible, so the Column never leaves room for the one before.
            Column {
                id: body
                width: scroller.width

                Loader {
                    width: parent.width
                    active: side.panel === PlayerSessionController.Quality
                    visible: active
                    sourceComponent: PlayerQualityPanel {
                        content: panelContent
                    }
                }
                Loader {
                    width: parent.width
                    active: side.panel === PlayerSessionController.Cast
                    visible: active
                    sourceComponent: PlayerCastPanel {
                        playerState: side.playerState
                        content: panelContent
                    }
                }
                Loader {
                    width: parent.width
                    active: side.panel === PlayerSessionController.Diagnostic
                    visible: active
                    sourceComponent: PlayerDiagnosticsPanel {
                        content: panelContent
                    }
                }
                // The aspect-ratio panel, chosen through panelContent.selectAspectRatioMode
                // and closed through panelContent.closePanel.
                Loader {
                    objectName: "playerAspectRatioHost"
                    width: parent.width
                    active: side.panel === PlayerSessionController.AspectRatio
                    visible: active
                    sourceComponent: PlayerAspectRatioPanel {
                        objectName: "playerAspectRatioPanel"
                        mode: side.ui ? side.ui.aspectRatioMode : PlayerSessionController.Contain
                        onSelected: (mode) => panelContent.selectAspectRatioMode(mode)
                        onCloseRequested: panelContent.closePanel()
                    }
                }
            }
        }

        // In the right padding, so it never covers the panel's own close button.
        ScrollBar {
            id: scrollBar
            objectName: "playerPanelScrollBar"
            anchors.top: scroller.top
            anchors.bottom: scroller.bottom
            x: box.width - 18 + (18 - width) / 2
            orientation: Qt.Vertical
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AlwaysOff
        }
    }
}
