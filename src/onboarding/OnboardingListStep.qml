import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// The list step: the link, its check, the import and its job, then the way in.
OnboardingStepFrame {
    id: step
    objectName: "listStep"

    property OnboardingFlowViewState flow

    stepKey: "list"
    iconName: "playlist_add_check"
    title: "Adicionar sua lista"
    subtitle: "Cole o link completo da sua lista. Primeiro vamos conferir se ela responde; depois o servidor importa tudo em fila."

    PreHomeField {
        id: linkField
        objectName: "linkBox"
        field.objectName: "linkField"
        Layout.fillWidth: true
        label: "Link da lista M3U"
        enabled: !step.flow.running
        text: step.flow.link
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: {
            if (step.flow.canVerify)
                step.flow.probeList()
        }
    }

    Connections {
        target: linkField.field
        function onTextEdited() { step.flow.link = linkField.field.text }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Button {
            id: verifyButton
            objectName: "verifyButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 48
            enabled: step.flow.canVerify
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.capitalization: Font.MixedCase
            contentItem: Item {
                implicitHeight: 24
                Text {
                    anchors.centerIn: parent
                    visible: !step.flow.probing
                    text: "Verificar lista"
                    textFormat: Text.PlainText
                    font: verifyButton.font
                    color: verifyButton.enabled ? Theme.textPrimary : Qt.rgba(1, 1, 1, 0.38)
                }
                BusyIndicator {
                    objectName: "verifySpinner"
                    anchors.centerIn: parent
                    visible: step.flow.probing
                    running: step.flow.probing
                    width: 22
                    height: 22
                    padding: 0
                    Material.accent: Theme.textPrimary
                }
            }
            background: Rectangle {
                radius: Theme.buttonRadius
                color: verifyButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                border.width: 1
                border.color: verifyButton.enabled ? Qt.rgba(1, 1, 1, 0.45) : Qt.rgba(1, 1, 1, 0.15)
            }
            onClicked: step.flow.probeList()
        }
        AppButton {
            objectName: "importButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 48
            text: "Importar catalogo"
            enabled: step.flow.canImport
            onClicked: step.flow.importList()
        }
    }

    OnboardingStatusBox {
        objectName: "probeCard"
        Layout.fillWidth: true
        visible: step.flow.hasProbeResult && !step.flow.importShown
        tone: step.flow.probeOk ? "#2BB673" : Theme.accent
        iconName: step.flow.probeOk ? "check_circle" : "warning"
        title: step.flow.probeTitle
        text: step.flow.probeText
    }

    Text {
        objectName: "listError"
        Layout.fillWidth: true
        visible: step.flow.hasListError
        text: step.flow.listError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    Text {
        objectName: "importError"
        Layout.fillWidth: true
        visible: step.flow.importError !== ""
        text: step.flow.importError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    OnboardingImportStatusCard {
        Layout.fillWidth: true
        visible: step.flow.hasJob
        title: step.flow.importTitle
        lines: step.flow.importLines
        failed: step.flow.jobFailed
    }

    OnboardingRetryImportBox {
        Layout.fillWidth: true
        visible: step.flow.jobFailed
        retryEnabled: !step.flow.importBusy
        onRetry: step.flow.retryImport()
    }

    PreHomeSubmitButton {
        objectName: "enterButton"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: step.flow.jobFinished
        label: "Entrar no Corvane"
        onClicked: step.flow.finishOnboarding()
    }
}
