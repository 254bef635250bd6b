import QtQuick
import Corvane

// Wheel and horizontal drag over the video. It lies under the controls and beside the
// screen's own pointer area: a press still reaches that area (tap, double tap), and a drag
// takes over once it has moved far enough.
Item {
    id: layer
    objectName: "playerGestureLayer"

    property PlayerViewState playerState
    readonly property PlayerInputActions input: playerState ? playerState.input : null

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
