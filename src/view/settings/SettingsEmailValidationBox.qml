import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The code entry: at most six digits, "Validar", and the countdown bar with its text;
// once the code has expired the field and "Validar" are off.
Rectangle {
    id: root

    property SettingsViewState viewState
    readonly property bool expired: viewState.emailCodeExpired
    readonly property bool inputEnabled: !viewState.confirmingEmailCode && !expired

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Row {
            width: parent.width
            spacing: 14

            Rectangle {
                anchors.bottom: parent.bottom
                width: 48
                height: 48
                radius: 14
                color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
                AppIcon {
                    anchors.centerIn: parent
                    name: "pin"
                    size: 24
                    color: Theme.accent
                }
            }

            SettingsField {
                id: codeField
                objectName: "settingsEmailCodeField"
                width: parent.width - 48 - confirmButton.width - 2 * parent.spacing
                label: "Codigo de 6 digitos"
                icon: "password"
                text: root.viewState.emailCode
                field.placeholderText: "000000"
                field.maximumLength: 6
                field.inputMethodHints: Qt.ImhDigitsOnly
                field.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                field.enabled: root.inputEnabled
                onEdited: (text) => root.viewState.emailCode = text
                onAccepted: if (root.inputEnabled) root.viewState.confirmEmailValidationCode()
            }

            AppActionButton {
                id: confirmButton
                objectName: "settingsConfirmCodeButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                text: "Validar"
                iconName: "check"
                busy: root.viewState.confirmingEmailCode
                enabled: root.inputEnabled
                onClicked: root.viewState.confirmEmailValidationCode()
            }
        }

        Row {
            width: parent.width
            spacing: 12
            ProgressBar {
                id: bar
                objectName: "settingsCodeProgress"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - countdown.width - parent.spacing
                from: 0
                to: 1
                value: root.viewState.emailCodeProgress
                Material.accent: root.expired ? Theme.textSecondary : Theme.accent
            }
            Text {
                id: countdown
                objectName: "settingsCodeCountdown"
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewState.emailCodeCountdownText
                textFormat: Text.PlainText
                color: root.expired ? Theme.accent : Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        Text {
            objectName: "settingsCodeExpiredHint"
            visible: root.expired
            width: parent.width
            text: "Solicite um novo codigo para continuar a validacao."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
