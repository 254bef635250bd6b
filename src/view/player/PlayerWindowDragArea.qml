import QtQuick
import QtQuick.Window
import Corvane

// A window-drag area of the player: dragging moves the window through the window manager,
// a double click maximises or restores it, a click shows the controls. It takes the press
// itself, so the video's own double click (full screen) never fires beneath it.
MouseArea {
    id: area

    property PlayerViewState playerState
    property point pressedAt
    property bool moving: false

    acceptedButtons: Qt.LeftButton
    onPressed: (mouse) => {
        pressedAt = Qt.point(mouse.x, mouse.y)
        moving = false
    }
    onPositionChanged: (mouse) => {
        if (!pressed || moving) return
        if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) >= 4) {
            moving = true
            if (area.Window.window) area.Window.window.startSystemMove()
        }
    }
    onClicked: if (playerState) playerState.showControls()
    onDoubleClicked: {
        const w = area.Window.window
        if (!w) return
        if (w.visibility === Window.Maximized) w.showNormal()
        else w.showMaximized()
    }
}
