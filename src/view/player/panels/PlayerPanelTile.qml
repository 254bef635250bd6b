import QtQuick
import QtQuick.Controls
import Corvane

// A dense row of a panel: a mark (a filled check circle when selected, an empty circle
// otherwise) and the label.
AbstractButton {
    id: tile

    property string label
    property bool selected: false

    signal tapped()

    implicitWidth: row.implicitWidth
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: tile.tapped()

    background: Rectangle {
        radius: 6
        color: tile.down ? Qt.rgba(1, 1, 1, 0.10) : tile.hovered ? Qt.rgba(1, 1, 1, 0.05)
                                                                 : "transparent"
    }
    contentItem: Row {
        id: row
        spacing: 16
        AppIcon {
            objectName: "panelTileMark"
            anchors.verticalCenter: parent.verticalCenter
            name: tile.selected ? "check_circle" : "radio_button_unchecked"
            color: tile.selected ? Theme.accent : Theme.textSecondary
            size: 22
        }
        Text {
            objectName: "panelTileLabel"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: tile.label
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }
}
