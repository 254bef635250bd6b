import QtQuick
import QtQuick.Controls
import Corvane

// Takes the favourite star's place on a continue-watching card.
AbstractButton {
    id: control
    objectName: "continueRemoveButton"

    property bool busy

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    // Shown only under the pointer: the keyboard's Tab passes it by.
    focusPolicy: Qt.NoFocus

    Loader {
        active: control.hovered
        sourceComponent: AppToolTip {
            parent: control
            visible: control.hovered
            delay: 400
            text: "Remover de Continuar assistindo"
        }
    }

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.52)
    }
    contentItem: AppIcon {
        name: "close"
        size: 18
        color: control.hovered ? Theme.accent : "white"
    }
}
