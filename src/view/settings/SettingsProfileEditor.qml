import QtQuick
import QtQuick.Controls
import Corvane

// The create or edit form: the chosen picture, the name (focused when the editor opens,
// Enter saves), "Misturar avatares", "Cancelar", "Criar" or "Salvar", and the strip of
// eight pictures. Nothing reacts while a profile action runs.
Rectangle {
    id: root

    property SettingsViewState viewState
    readonly property bool idle: viewState.profileActionsEnabled

    implicitHeight: column.implicitHeight + 36
    radius: 18
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    onVisibleChanged: if (visible) nameField.field.forceActiveFocus()

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 16

        Row {
            width: parent.width
            spacing: 14

            SettingsAvatarCircle {
                objectName: "settingsAvatarPreview"
                anchors.bottom: parent.bottom
                width: 64
                height: 64
                url: root.viewState.selectedAvatarUrl
                icon: "face"
                iconColor: Theme.accent
                border.width: 2
                border.color: Theme.accent
            }

            SettingsField {
                id: nameField
                objectName: "settingsProfileNameField"
                width: parent.width - 64 - shuffleButton.width - cancelButton.width
                       - saveButton.width - 4 * parent.spacing
                label: root.viewState.editingProfile ? "Editar perfil" : "Novo perfil"
                icon: "badge"
                text: root.viewState.profileName
                field.readOnly: !root.idle
                onEdited: (text) => root.viewState.profileName = text
                onAccepted: if (root.idle) root.viewState.saveProfile()
            }

            AppCircleButton {
                id: shuffleButton
                objectName: "settingsShuffleAvatarsButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                label: "Misturar avatares"
                iconName: "auto_awesome"
                actionable: root.idle
                onClicked: root.viewState.shuffleProfileAvatars()
            }
            AppCircleButton {
                id: cancelButton
                objectName: "settingsCancelProfileButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                label: "Cancelar"
                iconName: "close"
                actionable: root.idle
                onClicked: root.viewState.cancelProfileEdit()
            }
            AppActionButton {
                id: saveButton
                objectName: "settingsSaveProfileButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                text: root.viewState.editingProfile ? "Salvar" : "Criar"
                iconName: "check"
                busy: root.viewState.savingProfile
                enabled: root.idle
                onClicked: root.viewState.saveProfile()
            }
        }

        ListView {
            objectName: "settingsAvatarStrip"
            width: parent.width
            height: 62
            orientation: ListView.Horizontal
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewState.avatarOptions
            delegate: SettingsAvatarChoice {
                required property string modelData
                objectName: "settingsAvatarChoice"
                url: modelData
                selected: modelData === root.viewState.selectedAvatarUrl
                busy: !root.idle
                onTapped: root.viewState.selectProfileAvatar(modelData)
            }
        }
    }
}
