import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The account menu's floating panel: "SUA CONTA" with the account actions, a divider, and
// "PERFIS" with the profiles and "Sair". Hover over it keeps the menu open.
Item {
    id: panel
    objectName: "accountMenuPanel"

    required property AccountProfileMenuState menuState
    readonly property bool hovered: hover.hovered

    width: 470
    height: body.implicitHeight + 40

    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? panel.menuState.panelEntered() : panel.menuState.panelExited()
    }

    DropShadow {
        anchors.fill: surface
        source: surface
        color: "#66000000"
        horizontalOffset: 0
        verticalOffset: 12
        radius: 24
        samples: 49
        transparentBorder: true
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    // Clicks between the rows stay on the panel.
    MouseArea { anchors.fill: parent }

    Row {
        id: body
        x: 24
        y: 20
        width: parent.width - 48

        Column {
            id: actions
            objectName: "accountActionsColumn"
            width: body.width - divider.width - profilesColumn.width

            AccountMenuTitle { text: "SUA CONTA" }
            Item { width: 1; height: 18 }
            AccountMenuAction {
                objectName: "accountActionSettings"
                icon: "settings"
                label: "Configuracoes"
                onTapped: panel.menuState.openSettings()
            }
            AccountMenuAction {
                objectName: "accountActionTrakt"
                icon: "hub"
                label: "Trakt"
                onTapped: panel.menuState.openTrakt()
            }
            AccountMenuAction {
                objectName: "accountActionHistory"
                icon: "history"
                label: "Historico"
                onTapped: panel.menuState.openHistory()
            }
            AccountMenuAction {
                objectName: "accountActionFavorites"
                icon: "star"
                label: "Favoritos"
                onTapped: panel.menuState.openFavorites()
            }
            AccountMenuAction {
                objectName: "accountActionImport"
                icon: "cloud_upload"
                label: "Importar M3U"
                onTapped: panel.menuState.manualImport()
            }
        }
        Item {
            id: divider
            width: 49
            height: 244
            Rectangle {
                x: 24
                width: 1
                height: parent.height
                color: Qt.rgba(1, 1, 1, 0.12)
            }
        }
        Column {
            id: profilesColumn
            objectName: "profileSwitchColumn"
            width: 200

            AccountMenuTitle { text: "PERFIS" }
            Item { width: 1; height: 18 }
            Repeater {
                model: panel.menuState.profiles
                delegate: Column {
                    required property var modelData
                    width: profilesColumn.width
                    ProfileSwitchTile {
                        objectName: "profileSwitchTile"
                        profile: modelData
                        switching: panel.menuState.switching
                                   && Number(panel.menuState.switchingProfileId) === Number(modelData.id)
                        onTapped: panel.menuState.selectProfile(modelData.id)
                    }
                    Item { width: 1; height: 8 }
                }
            }
            Item { width: 1; height: 8 }
            AccountMenuAction {
                objectName: "accountActionLogout"
                icon: "logout"
                label: "Sair"
                danger: true
                onTapped: panel.menuState.logout()
            }
        }
    }
}
