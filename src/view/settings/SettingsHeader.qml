import QtQuick
import Corvane

// "Voltar", the settings tile, the title with its subtitle, and "Atualizar"; both buttons
// are always enabled.
Item {
    id: root

    signal back()
    signal reload()

    implicitHeight: 56

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        AppCircleButton {
            objectName: "settingsBackButton"
            anchors.verticalCenter: parent.verticalCenter
            label: "Voltar"
            iconName: "arrow_back"
            onClicked: root.back()
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 14
            color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
            AppIcon {
                anchors.centerIn: parent
                name: "tune"
                size: 28
                color: Theme.accent
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "settingsTitle"
                text: "Configuracoes"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Text {
                text: "Conta, perfis e seguranca"
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    AppCircleButton {
        objectName: "settingsReloadButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: "Atualizar"
        iconName: "refresh"
        onClicked: root.reload()
    }
}
