import QtQuick
import Corvane

// The centred dark panel of an account page: at most 1120 × 760 and at least 28 px from
// every edge of its parent. Clicks inside it never reach the backdrop.
Rectangle {
    id: root

    property real maximumWidth: 1120
    property real maximumHeight: 760
    property real edgeMargin: 28

    anchors.centerIn: parent
    width: parent ? Math.max(0, Math.min(parent.width - 2 * edgeMargin, maximumWidth)) : 0
    height: parent ? Math.max(0, Math.min(parent.height - 2 * edgeMargin, maximumHeight)) : 0
    radius: 26
    color: "#161922"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: false
    }
}
