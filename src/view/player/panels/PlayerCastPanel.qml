import QtQuick
import Corvane

// The receivers to cast to: the scan tile, then one tile per receiver of the last scan (or
// a line saying there is none). The tiles only report taps; the cast actions run here.
PlayerPanelSection {
    id: panel
    objectName: "playerCastPanel"

    property PlayerViewState playerState
    property PlayerPanelContent content
    readonly property var castActions: playerState ? playerState.cast : undefined
    readonly property var tiles: content ? content.castTiles : []

    signal scanRequested()
    signal startRequested(string deviceId)
    signal disconnectRequested()

    title: "Cast"
    closable: true
    onClose: if (panel.content) panel.content.closePanel()

    onScanRequested: if (panel.castActions) panel.castActions.scanCastNow()
    onStartRequested: (deviceId) => { if (panel.castActions) panel.castActions.startCastNow(deviceId) }
    onDisconnectRequested: if (panel.castActions) panel.castActions.disconnectCastNow()

    CastScanTile {
        objectName: "castScanTile"
        width: parent ? parent.width : 0
        scanning: panel.content ? panel.content.castScanning : false
        onTapped: panel.scanRequested()
    }
    Item {
        width: 1
        height: 12
    }
    Text {
        objectName: "castEmptyText"
        width: parent ? parent.width : 0
        visible: panel.content ? panel.content.castEmptyShown : false
        topPadding: 6
        textFormat: Text.PlainText
        text: "Nenhum dispositivo encontrado ainda."
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    // One delegate per position: a change of state updates the tiles in place, so a hover
    // or a running spinner is not lost on every rebuild.
    Repeater {
        model: panel.tiles.length
        // 8 px between the tiles.
        Item {
            id: slot
            required property int index
            readonly property var tile: panel.tiles[index] || ({})
            width: parent ? parent.width : 0
            height: deviceTile.implicitHeight + 8
            CastDeviceTile {
                id: deviceTile
                objectName: "castDeviceTile_" + (slot.tile.id || "")
                width: parent.width
                deviceId: slot.tile.id || ""
                name: slot.tile.name || ""
                brand: slot.tile.brand || ""
                iconName: slot.tile.icon || "live_tv"
                address: slot.tile.address || ""
                limited: slot.tile.limited === true
                active: slot.tile.active === true
                connecting: slot.tile.connecting === true
                disconnecting: slot.tile.disconnecting === true
                busy: slot.tile.busy === true
                onTapped: panel.startRequested(deviceTile.deviceId)
                onDisconnectRequested: panel.disconnectRequested()
            }
        }
    }
}
