import QtQuick
import Corvane

// "Voltar", the star tile, the title with its line, and "Atualizar".
Item {
    id: root

    signal back()
    signal reload()

    implicitHeight: 56

    AppCircleButton {
        id: backButton
        objectName: "favoritesBackButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        label: "Voltar"
        iconName: "arrow_back"
        onClicked: root.back()
    }

    Rectangle {
        id: tile
        objectName: "favoritesTile"
        anchors.left: backButton.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: 14
        color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
        AppIcon {
            anchors.centerIn: parent
            name: "star"
            size: 28
            color: Theme.accent
        }
    }

    Column {
        anchors.left: tile.right
        anchors.leftMargin: 16
        anchors.right: reloadButton.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: "Favoritos"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            text: "Seus filmes, series e canais salvos neste perfil."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    AppCircleButton {
        id: reloadButton
        objectName: "favoritesReloadButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: "Atualizar"
        iconName: "refresh"
        onClicked: root.reload()
    }
}
