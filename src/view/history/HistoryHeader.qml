import QtQuick
import QtQuick.Controls
import Corvane

// "Voltar", the history tile, the title with its line, the search field and "Atualizar".
// Typing only changes the search text (and shows the clear button while there is any);
// Enter, the clear button and "Atualizar" load.
Item {
    id: root

    property HistoryViewState viewState

    signal back()

    implicitHeight: 56

    AppCircleButton {
        id: backButton
        objectName: "historyBackButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        label: "Voltar"
        iconName: "arrow_back"
        onClicked: root.back()
    }

    Rectangle {
        id: tile
        objectName: "historyTile"
        anchors.left: backButton.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: 14
        color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
        AppIcon {
            anchors.centerIn: parent
            name: "history"
            size: 28
            color: Theme.accent
        }
    }

    Column {
        anchors.left: tile.right
        anchors.leftMargin: 16
        anchors.right: searchField.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: "Historico"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            text: "Revise tudo que este perfil ja assistiu."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    AppTextField {
        id: searchField
        objectName: "historySearchField"
        anchors.right: reloadButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 330
        height: 42
        topPadding: 8
        bottomPadding: 8
        leftPadding: 42
        rightPadding: clearButton.visible ? 44 : 16
        font.pixelSize: 14
        placeholderText: "Buscar no historico"
        onTextChanged: {
            if (root.viewState)
                root.viewState.searchText = text
        }
        onAccepted: {
            if (root.viewState)
                root.viewState.reload()
        }

        AppIcon {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: Theme.textSecondary
        }

        DetailRoundIconButton {
            id: clearButton
            objectName: "historyClearButton"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            visible: root.viewState ? root.viewState.clearVisible : false
            iconName: "close"
            iconSize: 18
            tip: "Limpar busca"
            onClicked: root.viewState.clearSearch()
        }
    }

    // The state empties the text on a clear; the field follows.
    Connections {
        target: root.viewState
        function onSearchTextChanged() {
            if (searchField.text !== root.viewState.searchText)
                searchField.text = root.viewState.searchText
        }
    }

    AppCircleButton {
        id: reloadButton
        objectName: "historyReloadButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: "Atualizar"
        iconName: "refresh"
        onClicked: root.viewState.reload()
    }
}
