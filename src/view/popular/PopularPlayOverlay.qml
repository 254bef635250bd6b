import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Corvane

// The play circle over a card, shown while the card is hovered or busy. A tap on it plays;
// while busy it has no tap of its own, so a tap reaches the card (which opens the title).
Item {
    id: overlay
    objectName: "popularPlayOverlay"

    property bool shown: false
    property bool playHovered: false
    property bool busy: false
    property bool small: false
    signal playHover(bool value)
    signal playRequested()

    readonly property alias circle: circle

    opacity: shown ? 1 : 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

    RectangularGlow {
        anchors.fill: circle
        anchors.topMargin: 10
        anchors.bottomMargin: -10
        cornerRadius: circle.radius + glowRadius
        glowRadius: overlay.playHovered ? 28 : 16
        color: Qt.rgba(0, 0, 0, 0.28)
    }
    Rectangle {
        id: circle
        objectName: "popularPlayCircle"
        anchors.centerIn: parent
        width: overlay.playHovered ? (overlay.small ? 72 : 104) : (overlay.small ? 54 : 78)
        height: width
        radius: width / 2
        color: overlay.playHovered ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.82) : Qt.rgba(0, 0, 0, 0.58)
        border.width: 1
        border.color: overlay.playHovered ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.56) : Qt.rgba(1, 1, 1, 0.12)
        Behavior on width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on color { ColorAnimation { duration: 180 } }

        BusyIndicator {
            objectName: "popularPlaySpinner"
            anchors.centerIn: parent
            visible: overlay.busy
            running: overlay.busy
            width: overlay.small ? 22 : 28
            height: width
            padding: 0
            Material.accent: "white"
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !overlay.busy
            name: "play_arrow"
            size: overlay.playHovered ? (overlay.small ? 42 : 58) : (overlay.small ? 32 : 46)
            color: "white"
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
            onHoveredChanged: overlay.playHover(hovered)
        }
        MouseArea {
            objectName: "popularPlayTapArea"
            anchors.fill: parent
            enabled: !overlay.busy
            cursorShape: Qt.PointingHandCursor
            onClicked: overlay.playRequested()
        }
    }
}
