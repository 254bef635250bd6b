import QtQuick
import QtQuick.Controls
import Corvane

// "Dados da conta": owner name and login side by side, the e-mail with its status icon,
// the validation row and code box while the e-mail is not verified, and "Salvar dados".
SettingsPanel {
    id: root

    property SettingsViewState viewState

    title: "Dados da conta"
    icon: "account_circle"

    Column {
        width: parent.width
        spacing: 16

        Row {
            width: parent.width
            spacing: 14
            SettingsField {
                objectName: "settingsOwnerNameField"
                width: (parent.width - parent.spacing) / 2
                label: "Nome do titular"
                icon: "badge"
                text: root.viewState.ownerName
                onEdited: (text) => root.viewState.ownerName = text
            }
            SettingsField {
                objectName: "settingsLoginField"
                width: (parent.width - parent.spacing) / 2
                label: "Login"
                icon: "person"
                text: root.viewState.login
                onEdited: (text) => root.viewState.login = text
            }
        }

        SettingsField {
            objectName: "settingsEmailField"
            width: parent.width
            label: "Email"
            icon: "alternate_email"
            text: root.viewState.email
            onEdited: (text) => root.viewState.email = text

            AppIcon {
                id: statusIcon
                objectName: "settingsEmailStatus"
                name: root.viewState.emailVerified ? "verified" : "more_horiz"
                size: 22
                color: root.viewState.emailVerified ? "#63E6A9" : Theme.textSecondary
                MouseArea {
                    id: statusHover
                    anchors.fill: parent
                    hoverEnabled: true
                }
                AppToolTip {
                    visible: statusHover.containsMouse
                    text: root.viewState.emailVerified ? "Email validado" : "Email pendente de validacao"
                }
            }
        }

        Item {
            objectName: "settingsEmailValidationRow"
            visible: !root.viewState.emailVerified
            width: parent.width
            height: visible ? Math.max(validationText.implicitHeight, sendButton.implicitHeight) : 0
            Text {
                id: validationText
                anchors.left: parent.left
                anchors.right: sendButton.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewState.emailCodeSent
                      ? "Confira sua caixa de entrada e informe o codigo de 6 digitos enviado para este email."
                      : "Valide seu email para proteger a recuperacao de acesso da conta."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            AppActionButton {
                id: sendButton
                objectName: "settingsSendCodeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                outlined: true
                text: root.viewState.emailCodeSent ? "Reenviar codigo" : "Validar email"
                iconName: "mail"
                busy: root.viewState.sendingEmailCode
                enabled: !root.viewState.sendingEmailCode
                onClicked: root.viewState.sendEmailValidationCode()
            }
        }

        SettingsEmailValidationBox {
            objectName: "settingsEmailValidationBox"
            visible: !root.viewState.emailVerified && root.viewState.emailCodeSent
            width: parent.width
            viewState: root.viewState
        }

        Item {
            width: parent.width
            height: saveButton.implicitHeight
            AppActionButton {
                id: saveButton
                objectName: "settingsSaveIdentityButton"
                anchors.right: parent.right
                text: "Salvar dados"
                iconName: "save"
                busy: root.viewState.savingIdentity
                enabled: !root.viewState.savingIdentity
                onClicked: root.viewState.saveIdentity()
            }
        }
    }
}
