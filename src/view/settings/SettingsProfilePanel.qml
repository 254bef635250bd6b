import QtQuick
import QtQuick.Controls
import Corvane

// "Perfis": the count against the limit with "Adicionar perfil", the cards of the listed
// profiles, and the editor while it is open.
SettingsPanel {
    id: root

    property SettingsViewState viewState

    title: "Perfis"
    icon: "switch_account"

    Column {
        width: parent.width
        spacing: 14

        Item {
            width: parent.width
            height: addButton.implicitHeight
            Text {
                objectName: "settingsProfileCount"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewState.profileCountText
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            AppActionButton {
                id: addButton
                objectName: "settingsAddProfileButton"
                anchors.right: parent.right
                outlined: true
                text: "Adicionar perfil"
                iconName: "person_add"
                enabled: root.viewState.addProfileEnabled
                onClicked: root.viewState.startCreateProfile()
            }
        }

        Text {
            objectName: "settingsProfileLimit"
            visible: root.viewState.profileLimitReached
            width: parent.width
            text: "Limite de perfis atingido para esta conta."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }

        Flow {
            objectName: "settingsProfileCards"
            width: parent.width
            spacing: 12
            Repeater {
                model: root.viewState.profiles
                delegate: SettingsProfileCard {
                    required property var modelData
                    objectName: "settingsProfileCard"
                    profile: modelData
                    busy: !root.viewState.profileActionsEnabled
                    onSelect: root.viewState.selectProfile(modelData.id)
                    onEdit: root.viewState.startEditProfile(modelData.id)
                    onRemove: root.viewState.confirmDeleteProfile(modelData.id)
                }
            }
        }

        Item {
            width: 1
            height: 2
            visible: editor.visible
        }

        SettingsProfileEditor {
            id: editor
            objectName: "settingsProfileEditor"
            visible: root.viewState.profileEditorOpen
            width: parent.width
            viewState: root.viewState
        }
    }
}
