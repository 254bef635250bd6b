import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The profiles step: the quota, one chip per profile, the name field with its button, the
// error line and the way on to the list.
OnboardingStepFrame {
    id: step
    objectName: "profilesStep"

    property OnboardingFlowViewState flow
    // Off while a dialog covers the step.
    property bool tipsShown: true

    stepKey: "profiles"
    iconName: "group"
    title: "Criar perfis"
    subtitle: "Perfis separam historico, favoritos e progresso. Voce pode comecar com um perfil e ajustar depois."

    OnboardingProfileQuota {
        Layout.fillWidth: true
        count: step.flow.profileCount
        limit: step.flow.quotaLimit
        full: step.flow.quotaFull
        progress: step.flow.quotaProgress
    }

    Flow {
        objectName: "profileChips"
        Layout.fillWidth: true
        spacing: 10
        visible: step.flow.profileCount > 0
        Repeater {
            model: step.flow.profiles
            OnboardingProfileChip {
                objectName: "profileChip_" + modelData.id
                name: modelData.name
                selected: modelData.id === step.flow.selectedProfileId
                deleteEnabled: !step.flow.busy
                tipsShown: step.tipsShown
                onChosen: step.flow.selectProfile(modelData.id)
                onEditRequested: {
                    step.flow.editProfile(modelData.id)
                    nameField.field.forceActiveFocus()
                }
                onDeleteRequested: step.flow.confirmDeleteProfile(modelData.id)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        PreHomeField {
            id: nameField
            objectName: "profileNameBox"
            field.objectName: "profileNameField"
            Layout.fillWidth: true
            label: step.flow.editing ? "Editar perfil" : "Nome do novo perfil"
            enabled: step.flow.canSaveProfile
            text: step.flow.profileName
            onAccepted: {
                if (step.flow.canSaveProfile)
                    step.flow.saveProfile()
            }
        }
        AppButton {
            objectName: "profileSaveButton"
            Layout.alignment: Qt.AlignBottom
            implicitHeight: 48
            text: step.flow.editing ? "Salvar" : "Adicionar"
            iconName: step.flow.editing ? "check" : "add"
            enabled: step.flow.canSaveProfile
            onClicked: step.flow.saveProfile()
        }
    }

    Connections {
        target: nameField.field
        function onTextEdited() { step.flow.profileName = nameField.field.text }
    }

    Text {
        objectName: "profileError"
        Layout.fillWidth: true
        visible: step.flow.hasProfileError
        text: step.flow.profileError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    PreHomeSubmitButton {
        objectName: "continueToListButton"
        Layout.fillWidth: true
        Layout.topMargin: 6
        label: "Continuar para lista M3U"
        busy: step.flow.busy
        onClicked: step.flow.continueToList()
    }
}
