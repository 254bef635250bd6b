import QtQuick
import QtQuick.Controls
import Corvane

// A small round button over a poster: a Material icon on a dark disc, with a tooltip.
AbstractButton {
    id: control

    property string iconName
    property color iconColor: "white"
    property color fill: Qt.rgba(0, 0, 0, 0.52)
    property int iconSize: 20
    property string tip

    implicitWidth: 34
    implicitHeight: 34
    hoverEnabled: true
    // Shown only under the pointer: the keyboard's Tab passes it by.
    focusPolicy: Qt.NoFocus

    // Made when the pointer comes, not with every card.
    Loader {
        active: control.hovered && control.tip.length > 0
        sourceComponent: AppToolTip {
            parent: control
            visible: control.hovered && control.tip.length > 0
            delay: 400
            text: control.tip
        }
    }

    background: Rectangle {
        radius: width / 2
        color: control.fill
        opacity: control.enabled ? 1 : 0.6
    }
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }
}
