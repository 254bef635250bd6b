import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The backdrop of an account page drawn as an overlay: the page beneath, blurred
// (Gaussian, sigma 14 by default) and darkened by this item's own colour. It takes every
// pointer press, hover and wheel, so nothing beneath reacts; a press still moves the window.
Rectangle {
    id: root

    // The page beneath; nothing is blurred while it is null.
    property Item sourceItem: null
    property real dim: 0.42
    property real deviation: 14

    color: Qt.rgba(0, 0, 0, dim)

    ShaderEffectSource {
        id: capture
        anchors.fill: parent
        sourceItem: root.sourceItem
        visible: false
        live: true
    }
    // Beneath the dim colour: a child with a negative z is drawn under its parent.
    GaussianBlur {
        objectName: "overlayBackdropBlur"
        z: -1
        anchors.fill: parent
        visible: root.sourceItem !== null
        source: capture
        deviation: root.deviation
        radius: Math.ceil(2 * root.deviation)
        samples: 2 * Math.ceil(2 * root.deviation) + 1
        // Blurred again only when the page beneath changes, which it does not once it is
        // covered: the page's own frames (a ripple, a spinner) then cost a texture copy.
        cached: true
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        onPressed: WindowShell.startMove()
        onWheel: (wheel) => wheel.accepted = true
    }
}
