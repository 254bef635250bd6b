import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Corvane

// The film-reel badge floating over the top-left corner of a screen: it fades in large a
// moment after the first frame, shrinks after a while and grows back under the pointer.
// Placed in the screen's top stack; positions are relative to it. Clicking it does nothing.
Item {
    id: badge
    objectName: "filmReelBadge"

    readonly property alias badgeState: badgeState
    readonly property bool large: badgeState.large
    readonly property real boxHeight: large ? 128 : 64

    x: large ? -8 : -3
    y: large ? -14 : 4
    width: boxHeight * 1.5
    height: boxHeight
    opacity: badgeState.shown ? 1 : 0

    Behavior on x { NumberAnimation { duration: 760; easing.type: Easing.InOutCubic } }
    Behavior on y { NumberAnimation { duration: 760; easing.type: Easing.InOutCubic } }
    Behavior on height { NumberAnimation { duration: 760; easing.type: Easing.InOutCubic } }
    Behavior on width { NumberAnimation { duration: 760; easing.type: Easing.InOutCubic } }
    Behavior on opacity { NumberAnimation { duration: 420; easing.type: Easing.OutCubic } }

    FilmReelBadgeState { id: badgeState }
    Component.onDestruction: badgeState.dispose()

    // The show timer starts at the end of the first frame drawn with the badge.
    Connections {
        id: firstFrame
        target: badge.Window.window
        enabled: target !== null && !badgeState.started
        function onFrameSwapped() {
            firstFrame.enabled = false
            badgeState.firstFrameShown()
        }
    }

    readonly property bool pointerOver: hover.hovered
    HoverHandler {
        id: hover
        onHoveredChanged: badgeState.hovered = hovered
    }

    // A pill: fully rounded corners.
    Rectangle {
        id: pill
        anchors.fill: parent
        radius: height / 2
        color: "#171A22"
        visible: false
    }
    DropShadow {
        anchors.fill: pill
        source: pill
        color: badge.large ? Qt.rgba(0, 0, 0, 0.30) : Qt.rgba(0, 0, 0, 0.22)
        radius: badge.large ? 26 : 18
        samples: 53
        verticalOffset: 8
        transparentBorder: true
        // The pill only changes while the badge shrinks or grows: kept blurred between,
        // not blurred again for every frame of the reel.
        cached: true
    }
    AnimatedImage {
        id: reel
        objectName: "filmReelImage"
        anchors.fill: parent
        source: "qrc:/qt/qml/Corvane/assets/generated/bobina_filme_icon_128/bobina-filme-loop.gif"
        fillMode: Image.PreserveAspectFit
        smooth: true
        playing: badgeState.shown
        // Held on its frame while the screen is hidden under another route: every frame of
        // the reel redraws the window.
        paused: !badge.visible
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: reel
        maskSource: pill
    }
}
