import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// A picture in a circle, read through the image cache ("profiles"); the icon shows while
// there is no picture, and also on a failure when failureIcon is set.
Rectangle {
    id: root

    property string url
    property string icon: "person"
    property color iconColor: "white"
    property int iconSize: Math.round(width * 0.46)
    property bool failureIcon: true

    readonly property string phase: picture.phase

    radius: width / 2
    color: Qt.rgba(1, 1, 1, 0.08)

    CachedPosterImage {
        id: picture
        objectName: "settingsAvatarImage"
        anchors.fill: parent
        anchors.margins: root.border.width
        url: root.url
        bucket: "profiles"
        placeholderIcon: root.icon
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
        visible: picture.phase === "ready"
        source: picture
        maskSource: mask
    }
    AppIcon {
        objectName: "settingsAvatarIcon"
        anchors.centerIn: parent
        visible: picture.phase === "none" || (root.failureIcon && picture.phase === "failed")
        name: root.icon
        size: root.iconSize
        color: root.iconColor
    }
}
