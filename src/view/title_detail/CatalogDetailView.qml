import QtQuick
import QtQuick.Controls
import Corvane

// The title page: the skeleton while the detail loads, the error state with a retry when
// it cannot, and the loaded page: backdrop, dark layer, gradient, one scrolling column and
// the way out. CatalogDetailViewState holds the logic; this file lays out and binds.
FocusScope {
    id: root
    objectName: "catalogDetailView"

    property var session
    property var item
    property Navigator navigator

    readonly property alias viewState: viewState

    CatalogDetailViewState {
        id: viewState
        session: root.session
        item: root.item
        navigator: root.navigator
        view: root
    }

    Component.onCompleted: viewState.start()

    // Escape and the system back action (the navigator host asks the top route first).
    function handleEscape() {
        return viewState.handleEscape()
    }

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
        sourceComponent: CatalogDetailSkeleton {
            title: viewState.itemTitle
            pictureUrl: viewState.skeletonPictureUrl
            onBack: viewState.leaveWithoutResult()
            onHome: viewState.goHome()
        }
    }

    // The card's poster decoded at the hero's size as soon as the page is pushed: the hero
    // shows the same picture as a rule, and finds it ready (or on its way) when the detail
    // comes. Kept while the page shows, so that the decode is never dropped half-way.
    Loader {
        id: heroPosterAhead
        // A channel's hero shows its logo instead.
        readonly property string url: root.item && root.item.contentType !== "live"
            && root.item.posterUrl ? root.item.posterUrl : ""
        active: viewState.phase !== "error" && url.length > 0
        visible: false
        sourceComponent: CachedPosterImage {
            width: 390
            height: 585
            url: heroPosterAhead.url
            bucket: "posters"
            // The hero's own cut: the same picture, decoded once.
            cornerRadius: 22
        }
    }

    Loader {
        anchors.fill: parent
        active: viewState.phase === "error"
        sourceComponent: AppErrorState {
            objectName: "detailErrorState"
            title: viewState.itemTitle
            message: viewState.errorMessage
            icon: "error_outline"
            onRetry: viewState.retry()
        }
    }

    Loader {
        id: contentLoader
        objectName: "detailContentLoader"
        anchors.fill: parent
        active: viewState.phase === "loaded"
        sourceComponent: Item {
            objectName: "detailContent"
            enabled: !viewState.closing

            CachedPosterImage {
                objectName: "detailBackdrop"
                anchors.fill: parent
                // A channel has no backdrop: no placeholder icon in the middle of the page.
                visible: url.length > 0
                url: viewState.backdropUrl
                bucket: "backdrops"
                fit: Image.PreserveAspectCrop
                placeholderIcon: "movie"
            }
            // The dark layer (0.55) and the gradient over it (0.10, 0.55, 0.96) are of one
            // colour, so they are drawn as one gradient of their combined cover,
            // 1 - 0.45 (1 - a): one pass over the window instead of two.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.595) }
                    GradientStop { position: 0.55; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.7975) }
                    GradientStop { position: 1.0; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.982) }
                }
            }

            Flickable {
                id: scroller
                objectName: "detailScroll"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Always scrollable, even when the column is shorter than the page.
                contentHeight: Math.max(height + 1, column.y + column.height + 48)
                ScrollBar.vertical: ScrollBar {}

                CatalogDetailPanel {
                    id: column
                    x: 56
                    width: Math.max(0, scroller.width - 112)
                    state: viewState
                }
            }

            CatalogDetailNavigationButtons {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 20
                onBack: viewState.closeDetail()
                onHome: viewState.goHome()
            }
        }
    }
}
