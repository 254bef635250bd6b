import QtQuick
import QtQuick.Controls
import Corvane

// The Trakt user name, then "Gerar codigo Trakt" or the code on screen.
Column {
    id: root

    property var viewState

    spacing: 16

    AppTextField {
        id: field
        objectName: "traktUsernameField"
        width: Math.min(parent.width, 420)
        placeholderText: "Usuario Trakt"
        leftPadding: 44
        enabled: root.viewState.usernameEditable
        text: root.viewState.username
        onTextEdited: root.viewState.username = text
        AppIcon {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "alternate_email"
            size: 20
            color: Theme.textSecondary
        }
    }

    AppActionButton {
        objectName: "traktStartButton"
        visible: !root.viewState.hasDeviceCode
        text: "Gerar codigo Trakt"
        iconName: "qr_code"
        busy: root.viewState.authBusy
        enabled: !root.viewState.authBusy
        onClicked: root.viewState.requestCode()
    }

    TraktDeviceCodePanel {
        objectName: "traktDeviceCodePanel"
        visible: root.viewState.hasDeviceCode
        width: parent.width
        viewState: root.viewState
    }
}
