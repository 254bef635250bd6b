import QtQuick
import Corvane

// In place of a missing or failed picture: the card colour with a faint fire icon.
Rectangle {
    property bool small: false

    color: "#20242E"
    AppIcon {
        anchors.centerIn: parent
        name: "local_fire_department"
        size: parent.small ? 30 : 46
        color: Qt.rgba(1, 1, 1, 0.24)
    }
}
