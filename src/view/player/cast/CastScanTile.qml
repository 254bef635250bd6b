import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The cast panel's search tile: starts a search for receivers; while one runs it shows a
// spinner and takes no taps.
AbstractButton {
    id: tile

    property bool scanning: false
    readonly property bool tappable: !scanning

    signal tapped()

    implicitHeight: 64
    padding: 12
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: if (tile.tappable) tile.tapped()

    background: Rectangle {
        radius: 10
        color: tile.tappable && tile.down ? Qt.rgba(1, 1, 1, 0.10)
             : tile.tappable && tile.hovered ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04)
    }

    contentItem: Item {
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 8
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)

            BusyIndicator {
                objectName: "castScanSpinner"
                anchors.centerIn: parent
                visible: tile.scanning
                running: visible
                width: 22
                height: 22
                padding: 0
                Material.accent: Theme.accent
            }
            AppIcon {
                objectName: "castScanIcon"
                anchors.centerIn: parent
                visible: !tile.scanning
                name: "travel_explore"
                color: Theme.accent
                size: 22
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: refresh.visible ? refresh.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "castScanTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: tile.scanning ? "Procurando..." : "Procurar dispositivos"
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: "Dispositivos compatíveis"
                color: Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
        AppIcon {
            id: refresh
            objectName: "castScanRefresh"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !tile.scanning
            name: "refresh"
            color: Theme.textSecondary
            size: 20
        }
    }
}
