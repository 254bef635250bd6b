import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The selected profile's picture in a 25 px circle; the account icon when there is no
// picture or it does not load. url is already checked (http or https only).
Rectangle {
    id: avatar
    objectName: "popularProfileAvatar"

    property string url

    readonly property bool showsPicture: picture.status === Image.Ready

    width: 25
    height: 25
    radius: width / 2
    color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.20)

    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 1
        source: avatar.url
        sourceSize: Qt.size(50, 50)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: picture
        radius: width / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: picture
        source: picture
        maskSource: mask
        visible: avatar.showsPicture
    }
    AppIcon {
        anchors.centerIn: parent
        name: "account_circle"
        size: 22
        visible: !avatar.showsPicture
    }
}
