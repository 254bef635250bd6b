import QtQuick
import QtQuick.Controls
import Corvane

// "Senha": three masked fields side by side and "Alterar senha"; whether the new password
// is acceptable is the gateway's decision.
SettingsPanel {
    id: root

    property SettingsViewState viewState

    title: "Senha"
    icon: "lock"

    Column {
        width: parent.width
        spacing: 16

        Row {
            id: fields
            width: parent.width
            spacing: 14
            readonly property real fieldWidth: (width - 2 * spacing) / 3

            SettingsField {
                objectName: "settingsCurrentPasswordField"
                width: fields.fieldWidth
                label: "Senha atual"
                icon: "key"
                text: root.viewState.currentPassword
                field.echoMode: TextInput.Password
                field.passwordCharacter: "\u2022"
                onEdited: (text) => root.viewState.currentPassword = text
            }
            SettingsField {
                objectName: "settingsNewPasswordField"
                width: fields.fieldWidth
                label: "Nova senha"
                icon: "lock_reset"
                text: root.viewState.newPassword
                field.echoMode: TextInput.Password
                field.passwordCharacter: "\u2022"
                onEdited: (text) => root.viewState.newPassword = text
            }
            SettingsField {
                objectName: "settingsConfirmPasswordField"
                width: fields.fieldWidth
                label: "Confirmar nova senha"
                icon: "check"
                text: root.viewState.confirmPassword
                field.echoMode: TextInput.Password
                field.passwordCharacter: "\u2022"
                onEdited: (text) => root.viewState.confirmPassword = text
            }
        }

        Item {
            width: parent.width
            height: changeButton.implicitHeight
            AppActionButton {
                id: changeButton
                objectName: "settingsChangePasswordButton"
                anchors.right: parent.right
                outlined: true
                text: "Alterar senha"
                iconName: "password"
                busy: root.viewState.changingPassword
                enabled: !root.viewState.changingPassword
                onClicked: root.viewState.changePassword()
            }
        }
    }
}
