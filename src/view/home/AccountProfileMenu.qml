import QtQuick
import Corvane

// The account corner of the app bar: the selected profile's avatar and a label. Hovering
// over it opens the floating panel in panelLayer (above the home screen), 412 px left of
// and 42 px below the trigger; the menu closes 160 ms after the pointer has left both.
Item {
    id: menu

    property alias session: menuStateObject.session
    property alias navigator: menuStateObject.navigator
    // The home screen: a profile switch replaces the route that holds it.
    property alias home: menuStateObject.home
    property string label
    // Handed to the settings page, which calls it with each new session.
    property var sessionCallback: null
    // Where the panel is drawn; the menu's own parent when not given.
    property Item panelLayer: null
    signal manualImportRequested()

    readonly property alias menuState: menuStateObject
    readonly property Item panel: panelLoader.item

    implicitWidth: trigger.width
    width: implicitWidth

    AccountProfileMenuState {
        id: menuStateObject
        sessionCallback: menu.sessionCallback
        onManualImportRequested: menu.manualImportRequested()
    }

    Item {
        id: trigger
        objectName: "accountMenuTrigger"
        anchors.verticalCenter: parent.verticalCenter
        width: triggerRow.implicitWidth + 10
        height: 32
        readonly property bool hovered: triggerHover.hovered

        HoverHandler {
            id: triggerHover
            onHoveredChanged: hovered ? menuStateObject.triggerEntered() : menuStateObject.triggerExited()
        }
        Row {
            id: triggerRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            TopProfileAvatar {
                objectName: "topProfileAvatar"
                anchors.verticalCenter: parent.verticalCenter
                url: menuStateObject.topAvatarUrl
            }
            Text {
                objectName: "accountMenuLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: menu.label
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }

    Loader {
        id: panelLoader
        objectName: "accountMenuPanelLoader"
        parent: menu.panelLayer ? menu.panelLayer : menu.parent
        z: 900
        active: menuStateObject.open
        // Placed from the trigger's top-left corner, drawn only while the trigger is laid out.
        visible: trigger.width > 0 && menu.visible
        function place() {
            if (!parent)
                return
            const corner = trigger.mapToItem(parent, 0, 0)
            x = corner.x - 412
            y = corner.y + 42
        }
        onLoaded: place()
        // The trigger follows the window's width.
        Connections {
            target: panelLoader.parent
            function onWidthChanged() { panelLoader.place() }
        }
        sourceComponent: AccountMenuPanel {
            menuState: menuStateObject
        }
    }
}
