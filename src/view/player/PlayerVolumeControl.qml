import QtQuick
import QtQuick.Controls
import Corvane

// The volume pill: the mute button, and a slider while hovered. While muted the slider
// shows the volume from before the mute, which unmuting restores.
Rectangle {
    id: pill

    property real volume: 100
    property real volumeBeforeMute: 100
    property bool mutedFlag: false
    readonly property bool muted: mutedFlag || volume === 0
    readonly property real shownVolume: Math.max(0, Math.min(100, mutedFlag ? volumeBeforeMute
                                                                             : volume))
    readonly property bool hovered: hover.hovered
    // Its width while not hovered: what the control row keeps free for it.
    readonly property real collapsedWidth: 44
    signal toggleMute()
    signal volumeRequested(real volume)

    height: 44
    width: hovered ? 184 : collapsedWidth
    radius: height / 2
    clip: true
    color: hovered ? Qt.rgba(0, 0, 0, 0.34) : "transparent"
    Behavior on width { NumberAnimation { duration: 140 } }
    Behavior on color { ColorAnimation { duration: 140 } }

    HoverHandler { id: hover }

    PlayerIconButton {
        id: muteButton
        objectName: "volumeMuteButton"
        x: 2 + (pill.hovered ? 0 : (pill.width - 4 - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        iconName: pill.muted ? "volume_off" : "volume_up"
        tooltip: pill.muted ? "Ativar audio" : "Mudo"
        onClicked: pill.toggleMute()
    }

    Slider {
        id: slider
        objectName: "volumeSlider"
        anchors.left: muteButton.right
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: pill.width > 120
        from: 0
        to: 100
        value: pill.shownVolume
        focusPolicy: Qt.NoFocus
        onMoved: pill.volumeRequested(value)

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.24)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.textPrimary
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 12
            height: 12
            radius: 6
            color: Theme.textPrimary
        }
    }
}
