import QtQuick
import QtQuick.Controls
import Corvane

// The seek bar, in milliseconds: elapsed time, slider, duration. While the user holds the
// thumb, position updates do not move it; the seek goes out when it is let go.
Item {
    id: bar

    property real positionMs: 0
    property real durationMs: 0
    property bool live: false
    readonly property real maximum: durationMs > 0 ? Math.round(durationMs) : 1
    readonly property bool dragging: slider.pressed
    // The value asked for (a whole millisecond), once the click or drag ends.
    signal seekRequested(real ms)

    implicitHeight: 28

    function clamp(v) { return Math.max(0, Math.min(maximum, Math.round(v))) }

    Text {
        id: elapsed
        objectName: "seekBarElapsed"
        width: 72
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: bar.live ? "AO VIVO"
                       : PlayerFormat.time(slider.pressed ? slider.value : bar.positionMs)
        color: bar.live ? Theme.accent : Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: 800
    }

    Slider {
        id: slider
        objectName: "seekBarSlider"
        anchors.left: elapsed.right
        anchors.right: total.left
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: bar.maximum
        stepSize: 0
        enabled: !bar.live
        focusPolicy: Qt.NoFocus
        padding: 0
        height: 36

        onPressedChanged: {
            if (!pressed && !bar.live) {
                bar.seekRequested(bar.clamp(value))
            }
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.24)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: Theme.accent
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 14
            height: 14
            radius: 7
            color: bar.live ? Qt.rgba(1, 1, 1, 0.5) : Theme.accent
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 36
                radius: 18
                color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.2)
                visible: slider.pressed
            }
        }
    }
    // Position updates reach the thumb only while nobody holds it.
    Binding {
        target: slider
        property: "value"
        value: bar.live ? bar.maximum : bar.clamp(bar.positionMs)
        when: !slider.pressed
        restoreMode: Binding.RestoreNone
    }

    Text {
        id: total
        objectName: "seekBarTotal"
        width: 72
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: bar.live ? "LIVE" : PlayerFormat.time(bar.durationMs)
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: 800
    }
}
