import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// "Excluir perfil": a modal question over the flow; only "Excluir" answers yes.
Item {
    id: root

    property string question
    property bool open: false
    signal answered(bool confirmed)

    anchors.fill: parent
    visible: open
    z: 10

    // The modal veil: a tap outside dismisses, like "Cancelar".
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            onClicked: root.answered(false)
        }
    }

    Rectangle {
        objectName: "deleteDialogCard"
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        implicitHeight: column.implicitHeight + 48
        height: implicitHeight
        radius: 22
        color: Theme.panel
        border.color: Qt.rgba(1, 1, 1, 0.1)
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            Text {
                text: "Excluir perfil"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Text {
                objectName: "deleteDialogText"
                Layout.fillWidth: true
                text: root.question
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Item { Layout.fillWidth: true }
                PreHomeTextButton {
                    objectName: "deleteDialogCancel"
                    text: "Cancelar"
                    onClicked: root.answered(false)
                }
                AppButton {
                    objectName: "deleteDialogConfirm"
                    text: "Excluir"
                    onClicked: root.answered(true)
                }
            }
        }
    }

    Keys.onEscapePressed: root.answered(false)
}
