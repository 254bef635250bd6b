import QtQuick
import Corvane

// The manual look's badge: a red-tinted tile with a playlist icon.
Rectangle {
    objectName: "importStaticBadge"
    implicitWidth: 64
    implicitHeight: 64
    radius: 18
    color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
    border.width: 1
    border.color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.35)

    AppIcon {
        anchors.centerIn: parent
        name: "playlist_add_check"
        size: 32
        color: Theme.accent
    }
}
