import QtQuick
import QtQuick.Controls
import Corvane

// The account settings page, an overlay over the page beneath: a blurred copy of it
// darkened by black at 40 %, and centred the card with the header, the tabs (a column
// with the security hint, or a scrolling row when narrow) and the body with the version
// badge. SettingsViewState holds the logic; this file lays out, binds and forwards input.
FocusScope {
    id: root
    objectName: "settingsView"

    property var session
    // Called with each new session after a profile change.
    property var sessionCallback: null
    property Navigator navigator
    // The page beneath, drawn blurred behind the card.
    property Item backdropSource: null
    // The backdrop paints the whole area: once faded in, the navigator hides the page beneath,
    // which stops its animations; the blur keeps showing it as it was.
    readonly property bool coversRouteBeneath: true

    readonly property alias viewState: viewState

    focus: true

    SettingsViewState {
        id: viewState
        session: root.session
        sessionCallback: root.sessionCallback
        navigator: root.navigator
        onDeleteConfirmationRequested: (profileId, message) => deleteDialog.ask(profileId, message)
    }

    Component.onCompleted: {
        if (navigator) {
            const top = navigator.currentItem
            backdropSource = top !== root ? top : navigator.itemAt(navigator.depth - 2)
        }
        viewState.start()
        root.forceActiveFocus()
    }
    Component.onDestruction: viewState.dispose()

    // Ends the route with the page's session; only the top route closes.
    function close() {
        if (!navigator || navigator.currentItem !== root)
            return
        const session = viewState.session
        viewState.dispose()
        navigator.pop(session)
    }
    function handleEscape() {
        close()
        return true
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            close()
    }

    OverlayPageBackdrop {
        objectName: "settingsBackdrop"
        anchors.fill: parent
        sourceItem: root.backdropSource
        dim: 0.40
    }

    OverlayPagePanel {
        id: card
        objectName: "settingsCard"
        maximumWidth: 1040
        edgeMargin: 24

        MouseArea {
            anchors.fill: parent
            onPressed: root.forceActiveFocus()
        }

        SettingsHeader {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            onBack: root.close()
            onReload: viewState.reload()
        }

        // Everything below the header: the tabs and the content.
        Item {
            id: shellBody
            objectName: "settingsShellBody"
            readonly property bool compact: width < 760
            anchors.top: header.bottom
            anchors.topMargin: 18
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20

            SettingsNavigation {
                id: navigation
                objectName: "settingsNavigation"
                compact: shellBody.compact
                selectedTab: viewState.tab
                width: compact ? parent.width : 240
                height: compact ? implicitHeight : parent.height
                onTabSelected: (tab) => viewState.tab = tab
            }

            SettingsContentArea {
                id: content
                objectName: "settingsContent"
                x: shellBody.compact ? 0 : navigation.width + 20
                y: shellBody.compact ? navigation.height + 14 : 0
                width: parent.width - x
                height: parent.height - y
                viewState: root.viewState
            }
        }
    }

    SettingsDeleteDialog {
        id: deleteDialog
        onConfirmed: (profileId) => viewState.deleteProfile(profileId)
    }
}
