import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The round play button in the middle of the poster. It grows and turns accent while
// hovered, shows a spinner instead of the icon while the player is open, and lets the
// pointer through while hidden.
Item {
    id: root

    property bool shown
    property bool hovered
    property bool busy
    signal hoverChanged(bool inside)
    signal tapped()

    width: 84
    height: 84
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

    Rectangle {
        objectName: "posterPlayDisc"
        anchors.centerIn: parent
        width: root.hovered ? 84 : 72
        height: width
        radius: width / 2
        color: root.hovered ? Theme.accent : Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.62)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
        Behavior on width { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

        AppIcon {
            anchors.centerIn: parent
            visible: !root.busy
            name: "play_arrow"
            size: 42
            color: "white"
        }
        BusyIndicator {
            objectName: "posterPlaySpinner"
            anchors.centerIn: parent
            width: 34
            height: 34
            visible: root.busy
            running: root.busy
            Material.accent: "white"
        }
    }

    MouseArea {
        objectName: "posterPlayArea"
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.shown
        cursorShape: Qt.PointingHandCursor
        onEntered: root.hoverChanged(true)
        onExited: root.hoverChanged(false)
        onClicked: {
            if (!root.busy)
                root.tapped()
        }
    }
}
