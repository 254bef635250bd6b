import QtQuick
import Corvane

// A page's message host: a snack bar at the bottom centre that leaves by itself. A new
// message replaces the one shown. Pages expose it as their "snackbarHost" property.
Item {
    id: host
    objectName: "snackbarHost"

    // The standard time a message stays.
    property int duration: 4000
    readonly property string text: label.text
    readonly property bool showing: bar.state === "shown"
    // Every message shown, for whoever must know.
    signal shown(string text)

    anchors.fill: parent
    z: 1000

    function show(message) {
        label.text = String(message)
        bar.state = "shown"
        hideTimer.restart()
        host.shown(label.text)
    }
    function dismiss() {
        hideTimer.stop()
        bar.state = ""
    }

    Timer {
        id: hideTimer
        interval: host.duration
        onTriggered: host.dismiss()
    }

    Rectangle {
        id: bar
        objectName: "snackbar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height
        width: Math.min(parent.width - 48, Math.max(320, label.implicitWidth + 48))
        height: Math.max(48, label.implicitHeight + 28)
        radius: 8
        color: "#2B303B"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        opacity: 0
        visible: opacity > 0

        states: State {
            name: "shown"
            PropertyChanges { target: bar; y: host.height - bar.height - 24; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "y,opacity"; duration: 180; easing.type: Easing.OutCubic }
        }

        Text {
            id: label
            objectName: "snackbarText"
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            width: parent.width - 48
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
