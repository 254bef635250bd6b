import QtQuick
import QtQuick.Controls
import Corvane

// The history page, an overlay over the page beneath: its blurred, darkened copy, and
// centred the panel with the header (search included) and the body (loading, error,
// "Historico vazio", or one tile per entry). HistoryViewState holds the logic.
FocusScope {
    id: root
    objectName: "historyView"

    property var session
    property Navigator navigator
    // The page beneath, drawn blurred behind the panel.
    property Item backdropSource: null
    // The backdrop paints the whole area: once faded in, the navigator hides the page beneath,
    // which stops its animations; the blur keeps showing it as it was.
    readonly property bool coversRouteBeneath: true

    readonly property alias viewState: viewState

    focus: true

    HistoryViewState {
        id: viewState
        session: root.session
    }

    Component.onCompleted: {
        if (navigator) {
            const top = navigator.currentItem
            backdropSource = top !== root ? top : navigator.itemAt(navigator.depth - 2)
        }
        viewState.start()
        root.forceActiveFocus()
    }
    Component.onDestruction: viewState.dispose()

    // Pops with no value, when the navigator lets this page go.
    function close() {
        if (navigator && navigator.currentItem === root && navigator.pop())
            viewState.dispose()
    }
    function handleEscape() {
        close()
        return true
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            close()
    }

    OverlayPageBackdrop {
        objectName: "historyBackdrop"
        anchors.fill: parent
        sourceItem: root.backdropSource
    }

    OverlayPagePanel {
        id: panel
        objectName: "historyPanel"

        HistoryHeader {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            viewState: viewState
            onBack: root.close()
        }

        Item {
            id: body
            objectName: "historyBody"
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16

            AppLoadingState {
                objectName: "historyLoading"
                anchors.fill: parent
                visible: viewState.phase === "loading"
                text: "Carregando historico..."
            }

            AppErrorState {
                objectName: "historyError"
                anchors.fill: parent
                visible: viewState.phase === "error"
                shrinkToFit: true
                title: "Nao foi possivel carregar o historico"
                message: viewState.errorText
                onRetry: viewState.reload()
            }

            AppEmptyState {
                objectName: "historyEmpty"
                anchors.fill: parent
                visible: viewState.phase === "empty"
                title: "Historico vazio"
                message: "Nenhum item assistido neste perfil ainda."
                icon: "history"
            }

            ListView {
                id: list
                objectName: "historyList"
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                visible: viewState.phase === "loaded"
                clip: true
                spacing: 10
                boundsBehavior: Flickable.StopAtBounds
                model: visible ? viewState.entries : []
                ScrollBar.vertical: ScrollBar {}
                delegate: HistoryTile {
                    required property var modelData
                    width: ListView.view.width
                    entry: modelData
                    onOpen: {
                        if (root.navigator)
                            CatalogDetailLauncher.open(root.navigator, root.session, modelData.item)
                    }
                }
            }
        }
    }
}
