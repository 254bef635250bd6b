import QtQuick
import QtQuick.Controls
import Corvane

// The play button in the middle of a continue-watching card: shown while the card is
// hovered or playing, larger and red under the pointer, a spinner while busy. While hidden
// it lets every click through.
Item {
    id: overlay

    property bool shown
    property bool busy
    readonly property bool hovered: button.hovered

    signal tapped()

    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

    implicitWidth: 74
    implicitHeight: 74

    AbstractButton {
        id: button
        objectName: "continuePlayButton"
        anchors.centerIn: parent
        hoverEnabled: true
        // Shown only under the pointer: the keyboard's Tab passes it by.
        focusPolicy: Qt.NoFocus
        enabled: !overlay.busy
        width: hovered ? 74 : 54
        height: width
        Behavior on width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        onClicked: overlay.tapped()

        background: Rectangle {
            radius: width / 2
            color: button.hovered ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.82) : Qt.rgba(0, 0, 0, 0.58)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
            Behavior on color { ColorAnimation { duration: 180 } }
        }
        contentItem: Item {
            AppIcon {
                anchors.centerIn: parent
                visible: !overlay.busy
                name: "play_arrow"
                size: button.hovered ? 42 : 34
                color: "white"
            }
            BusyIndicator {
                objectName: "continuePlaySpinner"
                anchors.centerIn: parent
                width: 22
                height: 22
                visible: overlay.busy
                running: visible
            }
        }
    }
}
