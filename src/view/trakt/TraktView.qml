import QtQuick
import QtQuick.Controls
import Corvane

// The Trakt page, an overlay over the page beneath: a blurred, darkened copy of it, and
// centred the card with the header and the body (loading, error, or the header card, the
// feedback line and the not-configured message, the connect panel or the linked panel).
// TraktViewState holds the logic; this file lays out, binds and forwards input.
FocusScope {
    id: root
    objectName: "traktView"

    property var session
    property Navigator navigator
    // The page beneath, drawn blurred behind the card.
    property Item backdropSource: null
    // The backdrop paints the whole area: once faded in, the navigator hides the page beneath,
    // which stops its animations; the blur keeps showing it as it was.
    readonly property bool coversRouteBeneath: true

    readonly property alias viewState: viewState

    focus: true

    TraktViewState {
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

    // A maybe-pop: the page leaves only when the navigator lets it.
    function close() {
        if (navigator && navigator.pop())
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
        objectName: "traktBackdropDim"
        anchors.fill: parent
        sourceItem: root.backdropSource
    }

    OverlayPagePanel {
        id: card
        objectName: "traktCard"

        TraktHeader {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            reloadEnabled: !viewState.traktOperationBusy
            onBack: root.close()
            onReload: viewState.reload()
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16

            AppLoadingState {
                objectName: "traktLoading"
                anchors.fill: parent
                visible: viewState.phase === "loading"
                text: "Carregando Trakt..."
            }

            AppErrorState {
                objectName: "traktErrorState"
                anchors.fill: parent
                visible: viewState.phase === "error"
                title: "Nao foi possivel carregar o Trakt"
                message: viewState.statusError
                icon: "error_outline"
                onRetry: viewState.reload()
            }

            Flickable {
                id: scroller
                objectName: "traktScroll"
                anchors.fill: parent
                visible: viewState.phase === "loaded"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentHeight: content.height + 16
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: content
                    x: 24
                    width: scroller.width - 48
                    spacing: 16

                    TraktHeaderCard {
                        objectName: "traktHeaderCard"
                        width: parent.width
                        linked: viewState.connected
                        title: viewState.headerTitle
                        text: viewState.headerText
                    }

                    AppFeedbackMessage {
                        objectName: "traktFeedback"
                        visible: viewState.hasFeedback
                        maximumWidth: parent.width
                        text: viewState.feedback
                        kind: AppFeedbackKind.Info
                    }

                    TraktStateMessage {
                        objectName: "traktNotConfigured"
                        width: parent.width
                        visible: !viewState.configured
                        icon: "lock"
                        title: "Trakt nao configurado"
                        message: "As chaves de desenvolvimento ainda nao chegaram ao servidor."
                    }

                    TraktConnectedPanel {
                        objectName: "traktConnectedPanel"
                        width: parent.width
                        visible: viewState.configured && viewState.connected
                        viewState: root.viewState
                    }

                    TraktConnectPanel {
                        objectName: "traktConnectPanel"
                        width: parent.width
                        visible: viewState.configured && !viewState.connected
                        viewState: root.viewState
                    }
                }
            }
        }
    }
}
