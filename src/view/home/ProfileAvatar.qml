import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// A profile's picture in a circle: loaded straight from its URL (only http or https ever
// reaches here), with an icon while it is missing, loading or failed.
Rectangle {
    id: avatar

    // Empty: no picture, and no request.
    property string url
    property string fallbackIcon: "face"
    property int iconSize: 21
    readonly property bool loaded: picture.status === Image.Ready

    radius: width / 2

    Image {
        id: picture
        objectName: "profileAvatarImage"
        anchors.fill: parent
        anchors.margins: avatar.border.width
        source: avatar.url
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: false
        sourceSize.width: 96
        sourceSize.height: 96
    }
    Rectangle {
        id: circle
        anchors.fill: picture
        radius: width / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: picture
        visible: avatar.loaded
        source: picture
        maskSource: circle
    }
    AppIcon {
        objectName: "profileAvatarIcon"
        anchors.centerIn: parent
        visible: !avatar.loaded
        name: avatar.fallbackIcon
        size: avatar.iconSize
        color: "white"
    }
}
