import QtQuick
import Corvane

// The person's picture over the whole page, darkened by a layer of the page colour, a
// gradient that reaches the page colour at the bottom and one that is darkest at the left.
Item {
    id: root
    objectName: "personBackdrop"

    property string url

    readonly property color pageColor: Theme.pageBackground

    Rectangle {
        anchors.fill: parent
        color: root.pageColor
    }
    CachedPosterImage {
        objectName: "personBackdropImage"
        anchors.fill: parent
        url: root.url
        bucket: "profiles"
        fit: Image.PreserveAspectCrop
        placeholderIcon: "person"
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.62)
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.15) }
            GradientStop { position: 0.6; color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.6) }
            GradientStop { position: 1.0; color: root.pageColor }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.92) }
            GradientStop { position: 0.55; color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.35) }
            GradientStop { position: 1.0; color: Qt.rgba(root.pageColor.r, root.pageColor.g, root.pageColor.b, 0.0) }
        }
    }
}
