import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// One receiver in the cast panel. It holds no state: the panel tells it what the receiver
// is and what is under way, and it reports a tap (start casting here) or the disconnect
// badge. Highlighted while it is the receiver cast to, connected or disconnected.
AbstractButton {
    id: tile

    property string deviceId
    property string name
    property string brand
    property string iconName: "live_tv"
    property string address
    property bool limited: false
    property bool active: false
    property bool connecting: false
    property bool disconnecting: false
    // Some receiver is connecting or disconnecting.
    property bool busy: false

    readonly property bool highlighted: active || connecting || disconnecting
    readonly property bool tappable: !active && !busy
    readonly property bool disconnectShown: active && !connecting && !disconnecting
    readonly property string statusText: connecting ? "Conectando..."
                                       : disconnecting ? "Desconectando..."
                                       : active ? "Transmitindo agora" : brand
    readonly property color amber: "#FFC107"

    signal tapped()
    signal disconnectRequested()

    implicitHeight: 72
    padding: 12
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: if (tile.tappable) tile.tapped()

    background: Rectangle {
        objectName: "castDeviceBackground"
        radius: 10
        border.width: 1
        border.color: tile.highlighted ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)
        color: tile.highlighted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
             : tile.tappable && tile.hovered ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
    }

    contentItem: Item {
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 8
            color: "#0E1016"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)

            BusyIndicator {
                objectName: "castDeviceSpinner"
                anchors.centerIn: parent
                visible: tile.connecting || tile.disconnecting
                running: visible
                width: 22
                height: 22
                padding: 0
                Material.accent: Theme.accent
            }
            AppIcon {
                objectName: "castDeviceIcon"
                anchors.centerIn: parent
                visible: !(tile.connecting || tile.disconnecting)
                name: tile.iconName
                color: tile.highlighted ? Theme.accent : Theme.textPrimary
                size: 24
            }

            AbstractButton {
                id: disconnectButton
                objectName: "castDisconnectButton"
                x: badge.width - width / 2 - 4
                y: -height / 2 + 4
                width: 20
                height: 20
                visible: tile.disconnectShown
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                onClicked: if (!tile.busy) tile.disconnectRequested()
                AppToolTip {
                    visible: disconnectButton.hovered
                    delay: 400
                    text: "Desconectar"
                }
                background: Rectangle {
                    radius: width / 2
                    color: disconnectButton.hovered ? Qt.lighter(Theme.accent, 1.1) : Theme.accent
                    border.width: 1
                    border.color: "#0E1016"
                }
                contentItem: AppIcon {
                    name: "close"
                    size: 12
                }
            }
        }

        Column {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: chevron.visible ? chevron.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Row {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "castDeviceName"
                    width: Math.min(implicitWidth, parent.width - (check.visible ? check.width + 4 : 0))
                    textFormat: Text.PlainText
                    text: tile.name
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                AppIcon {
                    id: check
                    objectName: "castDeviceCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.active
                    name: "check"
                    color: Theme.accent
                    size: 16
                }
            }
            Text {
                objectName: "castDeviceStatus"
                width: parent.width
                textFormat: Text.PlainText
                text: tile.statusText
                color: tile.highlighted ? Theme.accent : Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: tile.highlighted ? Font.Bold : Font.Normal
            }
            Text {
                id: detail
                objectName: "castDeviceDetail"
                width: parent.width
                readonly property string tooltip: tile.limited
                    ? "Chromecast com versao inferior a 2.0 pode nao reproduzir algumas midias. Se houver falha, use DLNA/TV ou outro dispositivo Cast."
                    : tile.address
                textFormat: Text.PlainText
                text: tile.limited ? "Compatibilidade limitada" : tile.address
                color: tile.limited ? tile.amber : Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: tile.limited ? Font.Bold : Font.Normal

                HoverHandler {
                    id: detailHover
                }
                AppToolTip {
                    visible: detailHover.hovered && detail.tooltip !== ""
                    delay: 400
                    text: detail.tooltip
                }
            }
        }

        AppIcon {
            id: chevron
            objectName: "castDeviceChevron"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !tile.highlighted
            name: "chevron_right"
            color: Theme.textSecondary
            size: 20
        }
    }
}
