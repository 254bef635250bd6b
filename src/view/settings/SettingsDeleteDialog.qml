import QtQuick
import QtQuick.Controls
import Corvane

// "Excluir perfil": only "Excluir" deletes; "Cancelar", Escape or a click outside close it
// with nothing done.
Dialog {
    id: dialog
    objectName: "settingsDeleteDialog"

    property var profileId: null
    property string message
    signal confirmed(var profileId)

    function ask(id, text) {
        profileId = id
        message = text
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: "Excluir perfil"

    contentItem: Text {
        objectName: "settingsDeleteDialogText"
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 10
        padding: 16
        AppActionButton {
            objectName: "settingsDeleteConfirmButton"
            text: "Excluir"
            iconName: "delete"
            onClicked: {
                const id = dialog.profileId
                dialog.close()
                dialog.confirmed(id)
            }
        }
        Button {
            objectName: "settingsDeleteCancelButton"
            flat: true
            text: "Cancelar"
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
    }
}
