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

    Rectangle {
        id: mask
        anchors.fill: picture
        radius: width / 2
        visible: false
    }
    // Drawn through its own layer so that the mask can cut it round.
    CachedPosterImage {
        id: picture
        objectName: "settingsAvatarImage"
        anchors.fill: parent
        anchors.margins: root.border.width
        url: root.url
        bucket: "profiles"
        placeholderIcon: root.icon
        opacity: phase === "ready" ? 1 : 0
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: mask
        }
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
