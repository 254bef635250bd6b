import QtQuick
import Corvane

// The linked state: the Trakt account with "Desconectar", the import, the export and,
// once the review is open and has entries, the review grid.
Column {
    id: root

    property var viewState

    spacing: 16

    Item {
        width: parent.width
        height: disconnect.implicitHeight
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "verified"
                color: "#63E6A9"
            }
            // A linked status without its account names no one.
            Text {
                objectName: "traktConnectedUsername"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewState.hasConnection
                text: "@" + root.viewState.connectionUsername
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
        AppActionButton {
            id: disconnect
            objectName: "traktDisconnectButton"
            anchors.right: parent.right
            outlined: true
            text: "Desconectar"
            iconName: "link_off"
            enabled: root.viewState.disconnectEnabled
            onClicked: root.viewState.disconnectProfile()
        }
    }

    TraktImportHistoryPanel {
        width: parent.width
        viewState: root.viewState
    }

    TraktExportIntentPanel {
        width: parent.width
        viewState: root.viewState
    }

    TraktReconciliationGrid {
        objectName: "traktReconciliationGrid"
        width: parent.width
        visible: root.viewState.gridVisible
        viewState: root.viewState
    }
}
