import QtQuick
import Corvane

// One of the eight pictures: an accent ring and tint when it is the chosen one, a thin
// light ring otherwise; a grey face when it cannot be loaded.
Item {
    id: root

    property string url
    property bool selected: false
    property bool busy: false
    signal tapped()

    width: 62
    height: 62

    SettingsAvatarCircle {
        anchors.fill: parent
        url: root.url
        icon: "face"
        iconColor: Theme.textSecondary
        color: root.selected ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.22) : Qt.rgba(1, 1, 1, 0.06)
        border.width: root.selected ? 3 : 1
        border.color: root.selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.22)
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: if (!root.busy) root.tapped()
    }
    AppToolTip {
        visible: tapArea.containsMouse
        text: root.selected ? "Avatar selecionado" : "Selecionar avatar"
    }
}
