import QtQuick
import QtQuick.Controls
import Corvane

// A round seek step of the control row: it grows and darkens while hovered.
Item {
    id: root

    property string iconName
    property string tooltip
    readonly property bool hovered: hover.hovered
    signal pressed()

    implicitWidth: 42 + 4
    implicitHeight: 42 + 4

    Rectangle {
        id: disc
        objectName: "seekStepDisc"
        anchors.centerIn: parent
        width: root.hovered ? 42 : 38
        height: width
        radius: width / 2
        color: root.hovered ? Qt.rgba(0, 0, 0, 0.48) : Qt.rgba(0, 0, 0, 0.18)
        border.width: root.hovered ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.16)
        Behavior on width { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
        Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }

        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            size: 24
            color: root.hovered ? Qt.rgba(1, 1, 1, 0.96) : Qt.rgba(1, 1, 1, 0.82)
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
        }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: root.pressed() }

    AppToolTip {
        visible: root.hovered && root.tooltip !== ""
        delay: 320
        text: root.tooltip
    }
}
