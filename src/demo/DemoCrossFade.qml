import QtQuick
import Corvane

// Shows `delegate` for `value`; when the key of the value changes, the new one fades in
// over the old one, which fades out and goes.
Item {
    id: root

    property var value
    property string key
    property Component delegate
    property int duration: 420
    property int inEasing: Easing.OutCubic
    property int outEasing: Easing.OutCubic

    property bool frontIsA: true
    property string shownKey

    function show() {
        if (key === shownKey)
            return
        const incoming = frontIsA ? slotB : slotA
        const outgoing = frontIsA ? slotA : slotB
        incoming.value = value
        if (shownKey.length === 0) {
            incoming.opacity = 1
            outgoing.opacity = 0
        } else {
            fadeIn.target = incoming
            fadeOut.target = outgoing
            fadeIn.restart()
            fadeOut.restart()
        }
        frontIsA = !frontIsA
        shownKey = key
    }

    onKeyChanged: show()
    Component.onCompleted: show()

    Loader {
        id: slotA
        property var value
        anchors.fill: parent
        opacity: 0
        sourceComponent: root.delegate
        active: opacity > 0 || root.frontIsA
    }
    Loader {
        id: slotB
        property var value
        anchors.fill: parent
        opacity: 0
        sourceComponent: root.delegate
        active: opacity > 0 || !root.frontIsA
    }

    NumberAnimation { id: fadeIn; property: "opacity"; from: 0; to: 1; duration: root.duration; easing.type: root.inEasing }
    NumberAnimation { id: fadeOut; property: "opacity"; to: 0; duration: root.duration; easing.type: root.outEasing }
}
