import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// Stands in for an account page that is not built yet (settings, Trakt, history,
// favourites): a panel naming the screen over a dimmed, blurred copy of the screen
// beneath, which stays alive under this overlay route. Its close control and Escape pop
// the route; a page that returns a session pops with the one it was given.
Item {
    id: page
    objectName: "interimOverlayPage"

    property string screenName
    property var session
    property Navigator navigator
    property bool returnsSession: false
    // The settings page reports profile changes through this; the stand-in makes none.
    property var sessionCallback: null

    // The route beneath: the top one while this page is being built.
    property Item beneath: null
    Component.onCompleted: beneath = navigator ? navigator.currentItem : null

    function close() {
        if (!page.navigator || page.navigator.currentItem !== page)
            return
        page.navigator.pop(page.returnsSession ? page.session : undefined)
    }
    // The navigator asks the top route first on Escape or the back button.
    function handleEscape() {
        page.close()
        return true
    }

    focus: true
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        page.close()
    }

    ShaderEffectSource {
        id: backdrop
        anchors.fill: parent
        sourceItem: page.beneath
        visible: false
        live: true
    }
    FastBlur {
        objectName: "interimOverlayBlur"
        anchors.fill: parent
        visible: page.beneath !== null
        source: backdrop
        radius: 48
    }
    Rectangle {
        objectName: "interimOverlayDim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    // The screen beneath takes no input while the page is shown.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        onPressed: page.forceActiveFocus()
    }

    Rectangle {
        objectName: "interimOverlayPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 720)
        height: Math.min(parent.height - 48, 420)
        radius: 18
        color: Qt.rgba(0x17 / 255, 0x1A / 255, 0x22 / 255, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        MouseArea { anchors.fill: parent }

        Text {
            objectName: "interimPageTitle"
            anchors.centerIn: parent
            text: page.screenName
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }

        Rectangle {
            id: closeButton
            objectName: "interimOverlayClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            width: 36
            height: 36
            radius: 18
            color: closeMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                name: "close"
                size: 20
            }
            MouseArea {
                id: closeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: page.close()
            }
            AppToolTip {
                visible: closeMouse.containsMouse
                text: "Fechar"
            }
        }
    }
}
