import QtQuick
import QtQuick.Controls
import Corvane

// The flame button of the app bar: opens the popular screen; accent while hovered.
AbstractButton {
    id: control
    objectName: "popularButton"

    hoverEnabled: true
    implicitWidth: 38
    implicitHeight: 38
    focusPolicy: Qt.TabFocus
    // Return and Enter press it as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: "Em alta no TMDb"
    }

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: AppIcon {
        name: "local_fire_department"
        size: 22
        color: control.hovered ? Theme.accent : "white"
        Behavior on color { ColorAnimation { duration: 140 } }
    }
}
