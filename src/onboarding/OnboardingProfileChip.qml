import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One profile of the profiles step: its name (tap to choose it), edit and delete.
Rectangle {
    id: chip

    property string name
    property bool selected: false
    property bool deleteEnabled: true
    property bool tipsShown: true
    signal chosen()
    signal editRequested()
    signal deleteRequested()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 44
    radius: 22
    color: selected ? Qt.rgba(1, 0.28, 0.36, 0.18) : Qt.rgba(1, 1, 1, 0.06)
    border.width: selected ? 2 : 1
    border.color: selected ? Qt.rgba(1, 0.28, 0.36, 0.85) : Qt.rgba(1, 1, 1, 0.12)

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 16
        spacing: 2

        Text {
            objectName: "profileChipName"
            Layout.maximumWidth: 220
            text: chip.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.chosen()
            }
        }
        Item { Layout.preferredWidth: 6 }
        ToolButton {
            objectName: "profileChipEdit"
            implicitWidth: 34
            implicitHeight: 34
            contentItem: AppIcon { name: "edit"; size: 18; color: Theme.textSecondary }
            onClicked: chip.editRequested()
            AppToolTip {
                visible: parent.hovered && chip.tipsShown
                text: "Editar"
            }
        }
        ToolButton {
            objectName: "profileChipDelete"
            implicitWidth: 34
            implicitHeight: 34
            enabled: chip.deleteEnabled
            contentItem: AppIcon {
                name: "delete"
                size: 18
                color: parent.enabled ? Theme.textSecondary : Qt.rgba(1, 1, 1, 0.25)
            }
            onClicked: chip.deleteRequested()
            AppToolTip {
                visible: parent.hovered && chip.tipsShown
                text: "Excluir"
            }
        }
    }
}
