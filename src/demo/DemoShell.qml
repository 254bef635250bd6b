import QtQuick
import Corvane

// The body of every pre-home screen: the demo backdrop, a dark scrim, and the screen's
// own content on top (usually a DemoGlassPanel, centred).
Item {
    id: root

    default property alias content: contentLayer.data
    // What a glass panel blurs: the backdrop with its scrim, without the content.
    readonly property Item backdropLayer: backdropLayer
    readonly property alias backdrop: backdrop

    anchors.fill: parent

    Item {
        id: backdropLayer
        objectName: "demoBackdropLayer"
        anchors.fill: parent
        // Drawn once into its own texture and only again when it changes (a rotation, a
        // picture arriving): the frames in between, for a spinner on top, only copy it.
        layer.enabled: true

        DemoBackdrop {
            id: backdrop
            objectName: "demoBackdrop"
            anchors.fill: parent
        }

        Rectangle {
            anchors.fill: parent
            color: "#080A10"
            opacity: 0.42
        }
    }

    Item {
        id: contentLayer
        objectName: "demoShellContent"
        anchors.fill: parent
    }
}
