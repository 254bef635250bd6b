import QtQuick
import Corvane

// Taps, wheel and horizontal drag over the video, under the controls: a tap shows the
// controls, a double tap toggles full screen, and a drag takes over from the tap once it has
// moved far enough.
Item {
    id: layer
    objectName: "playerGestureLayer"

    property PlayerViewState playerState
    readonly property PlayerInputActions input: playerState ? playerState.input : null

    TapHandler {
        objectName: "playerTapHandler"
        acceptedButtons: Qt.LeftButton
        onTapped: if (layer.playerState) layer.playerState.showControls()
        onDoubleTapped: if (layer.playerState) layer.playerState.toggleFullscreen()
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            if (layer.input)
                layer.input.onWheel(event.angleDelta.y, event.pixelDelta.y, event.modifiers)
        }
    }
    DragHandler {
        id: seekDrag
        target: null
        yAxis.enabled: false
        dragThreshold: 10
        onActiveChanged: {
            if (!layer.input) return
            if (active) {
                const p = centroid.scenePressPosition
                layer.input.dragStart(p.x, p.y)
                layer.input.dragUpdate(centroid.scenePosition.x, centroid.scenePosition.y)
            } else {
                layer.input.dragEnd()
            }
        }
        onCentroidChanged: {
            if (active && layer.input)
                layer.input.dragUpdate(centroid.scenePosition.x, centroid.scenePosition.y)
        }
    }
}
