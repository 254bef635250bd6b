import QtQuick
import Corvane

// The selected profile's picture in the menu's trigger, or an account icon.
ProfileAvatar {
    width: 25
    height: 25
    color: Qt.rgba(0xFF / 255, 0x47 / 255, 0x5B / 255, 0.18)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.2)
    fallbackIcon: "account_circle"
    iconSize: 22
}
