import QtQuick
import QtQuick.Controls
import Corvane

// A round icon button with its label as the tooltip; without an action it is dimmed and
// does not react.
AbstractButton {
    id: control

    property string label
    property string iconName
    property bool actionable: true

    implicitWidth: 44
    implicitHeight: 44
    enabled: actionable
    opacity: actionable ? 1.0 : 0.38
    hoverEnabled: true

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.07)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
    }
    contentItem: AppIcon {
        name: control.iconName
        size: 22
    }

    AppToolTip {
        visible: control.hovered && control.label.length > 0
        delay: 400
        text: control.label
    }
}
