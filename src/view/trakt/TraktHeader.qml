import QtQuick
import Corvane

// "Voltar", the Trakt tile, the title with its subtitle, and "Atualizar".
Item {
    id: root

    property bool reloadEnabled: true
    signal back()
    signal reload()

    implicitHeight: 56

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        AppCircleButton {
            objectName: "traktBackButton"
            anchors.verticalCenter: parent.verticalCenter
            label: "Voltar"
            iconName: "arrow_back"
            onClicked: root.back()
        }

        // The Trakt tile: a red hub mark on a red tint.
        Rectangle {
            objectName: "traktLogoTile"
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 14
            color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
            AppIcon {
                anchors.centerIn: parent
                name: "hub"
                size: 28
                color: "#FF475B"
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: "Trakt"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Text {
                text: "Sincronize assistidos e revise o que falta enviar."
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    AppCircleButton {
        objectName: "traktReloadButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: "Atualizar"
        iconName: "refresh"
        actionable: root.reloadEnabled
        onClicked: root.reload()
    }
}
