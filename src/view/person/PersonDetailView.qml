import QtQuick
import Corvane

// The page of one person of a title's cast or crew: the loading view with the caller's
// picture, the failure panel alone (no backdrop, no buttons), or the loaded content. The
// page holds the focus from its start; Escape goes to the navigator, which pops it.
// PersonDetailViewState holds the logic; this file lays out and binds.
FocusScope {
    id: root
    objectName: "personDetailView"

    property var session
    property int tmdbPersonId
    property string name
    property string profileUrl
    property Navigator navigator

    readonly property alias viewState: viewState

    focus: true

    PersonDetailViewState {
        id: viewState
        session: root.session
        tmdbPersonId: root.tmdbPersonId
        name: root.name
        profileUrl: root.profileUrl
        navigator: root.navigator
        view: root
    }

    Component.onCompleted: viewState.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    // The window has no system title bar; the page's background moves it.
    MouseArea {
        anchors.fill: parent
        onPressed: WindowShell.startMove()
    }

    Loader {
        anchors.fill: parent
        active: viewState.phase === "loading"
        sourceComponent: PersonInitialLoading {
            pictureUrl: root.profileUrl
            onBack: viewState.back()
            onHome: viewState.goHome()
        }
    }

    Loader {
        anchors.fill: parent
        active: viewState.phase === "failed"
        sourceComponent: AppConnectionErrorState {
            objectName: "personConnectionError"
            message: viewState.errorMessage
            onRetry: viewState.retry()
        }
    }

    Loader {
        anchors.fill: parent
        active: viewState.phase === "error"
        sourceComponent: AppErrorState {
            objectName: "personErrorState"
            title: "Algo deu errado"
            message: "Nao foi possivel carregar a ficha da pessoa."
            icon: "error_outline"
            onRetry: viewState.retry()
        }
    }

    Loader {
        anchors.fill: parent
        active: viewState.phase === "content"
        sourceComponent: PersonDetailContent {
            state: viewState
        }
    }
}
