import QtQuick
import QtQuick.Controls
import Corvane

// The favourites page, an overlay over the page beneath: its blurred, darkened copy, and
// centred the panel with the header and the body (loading, error, "Favoritos vazio", or
// the rows "Filmes", "Series" and "TV"). FavoritesViewState holds the logic.
FocusScope {
    id: root
    objectName: "favoritesView"

    property var session
    property Navigator navigator
    // The page beneath, drawn blurred behind the panel.
    property Item backdropSource: null
    // The backdrop paints the whole area: once faded in, the navigator hides the page beneath,
    // which stops its animations; the blur keeps showing it as it was.
    readonly property bool coversRouteBeneath: true

    readonly property alias viewState: viewState

    focus: true

    FavoritesViewState {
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
        objectName: "favoritesBackdrop"
        anchors.fill: parent
        sourceItem: root.backdropSource
    }

    OverlayPagePanel {
        id: panel
        objectName: "favoritesPanel"

        FavoritesHeader {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            onBack: root.close()
            onReload: viewState.reload()
        }

        Item {
            id: body
            objectName: "favoritesBody"
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16

            AppLoadingState {
                objectName: "favoritesLoading"
                anchors.fill: parent
                visible: viewState.phase === "loading"
                text: "Carregando favoritos..."
            }

            AppErrorState {
                objectName: "favoritesError"
                anchors.fill: parent
                visible: viewState.phase === "error"
                shrinkToFit: true
                title: "Nao foi possivel carregar favoritos"
                message: viewState.errorText
                onRetry: viewState.reload()
            }

            AppEmptyState {
                objectName: "favoritesEmpty"
                anchors.fill: parent
                visible: viewState.phase === "empty"
                title: "Favoritos vazio"
                message: "Marque filmes, series ou canais para encontra-los aqui."
                icon: "star"
            }

            // Built anew for every answer: rows start at their beginning, cards unhovered.
            Loader {
                id: sections
                objectName: "favoritesSections"
                anchors.fill: parent
                active: viewState.phase === "loaded"
                sourceComponent: Flickable {
                    id: scroller
                    objectName: "favoritesScroll"
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentHeight: column.height + 8
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: column
                        x: 24
                        width: scroller.width - 48
                        spacing: 22

                        FavoriteSection {
                            objectName: "favoritesSectionMovies"
                            width: parent.width
                            title: "Filmes"
                            cards: viewState.movies
                            session: root.session
                            navigator: root.navigator
                            page: viewState
                        }
                        FavoriteSection {
                            objectName: "favoritesSectionSeries"
                            width: parent.width
                            title: "Series"
                            cards: viewState.series
                            session: root.session
                            navigator: root.navigator
                            page: viewState
                        }
                        FavoriteSection {
                            objectName: "favoritesSectionTv"
                            width: parent.width
                            title: "TV"
                            cards: viewState.tv
                            session: root.session
                            navigator: root.navigator
                            page: viewState
                        }
                    }
                }
            }
        }
    }
}
