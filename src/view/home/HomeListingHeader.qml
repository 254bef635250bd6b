import QtQuick
import QtQuick.Controls
import Corvane

// Everything the home scroll view shows above the grid's cards: the places of the banner,
// the continue-watching row and the category strip, the listing's title line, and, while no
// card is listed, the skeleton, the error view or the empty view.
// The parts are stacked by anchors, not by a Column: a Column places its children only at
// the next frame, and a scroll the user makes before then (the wheel on a loaded machine)
// would start from the old places and end far from what was shown.
Item {
    id: header

    property CatalogController catalog
    property HomeController home
    property Navigator navigator
    property var session
    property string accessToken
    // The page's scroll view, for the wheel over the horizontal lists.
    property Flickable page
    property string typeLabel
    property real barHeight: 70
    property real viewHeight: 0

    // While on, the pinned copy under the app bar shows the strip; this one keeps its place.
    property bool stripPinned: false
    property real bannerHeight: 520
    // How far the page's view starts below this header's top: the parts scrolled out of
    // view above it are left out of the scene, so scrolling the grid draws only the grid.
    property real viewTop: 0

    signal retry()
    signal refreshRequested()
    signal categoryChosen(var name)
    signal favoritesChosen()
    signal noveltiesChosen()

    readonly property alias continueWatching: continueWatching
    readonly property alias categoryStrip: categoryStrip
    readonly property alias trendingBanner: trendingBanner

    readonly property real categoryHeaderY: categoryHeaderSlot.y
    readonly property int itemCount: catalog ? catalog.items.count : 0
    // First matching case wins: skeleton, error, empty, grid.
    readonly property string bodyMode: !catalog ? "grid"
        : catalog.loading && itemCount === 0 ? "skeleton"
        : catalog.hasError && itemCount === 0 ? "error"
        : itemCount === 0 ? "empty" : "grid"

    implicitHeight: bodySlot.y + bodySlot.height

    // The trending banner; without it the first line still stays clear of the app bar.
    Item {
        id: bannerSlot
        objectName: "trendingBannerSlot"
        width: header.width
        height: Math.max(header.barHeight, trendingBanner.height)
        TrendingBanner {
            id: trendingBanner
            width: parent.width
            scrolledPast: header.viewTop > height
            home: header.home
            navigator: header.navigator
            session: header.session
            bannerHeight: header.bannerHeight
            page: header.page
        }
    }
    ContinueWatchingSection {
        id: continueWatching
        anchors.top: bannerSlot.bottom
        width: header.width
        scrolledPast: header.viewTop > y + height
        home: header.home
        navigator: header.navigator
        session: header.session
        accessToken: header.accessToken
        page: header.page
        onRefreshRequested: header.refreshRequested()
    }
    CategoryHeaderSurface {
        id: categoryHeaderSlot
        objectName: "categoryHeader"
        anchors.top: continueWatching.bottom
        width: header.width
        opacity: header.stripPinned ? 0 : 1
        enabled: !header.stripPinned

        CategoryStrip {
            id: categoryStrip
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            controller: header.catalog
            home: header.home
            page: header.page
            onCategoryChosen: (name) => header.categoryChosen(name)
            onFavoritesChosen: header.favoritesChosen()
            onNoveltiesChosen: header.noveltiesChosen()
        }
    }

    Item {
        id: titleLine
        objectName: "listingTitleLine"
        anchors.top: categoryHeaderSlot.bottom
        width: header.width
        height: 14 + titleRow.height
        Row {
            id: titleRow
            x: 24
            y: 14
            spacing: 0
            Text {
                objectName: "listingTitle"
                text: header.typeLabel
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.Black
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 10; height: 1 }
            Text {
                objectName: "listingCount"
                text: header.itemCount + " carregados"
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 12; height: 1; visible: spinner.visible }
            BusyIndicator {
                id: spinner
                objectName: "listingSpinner"
                width: 18
                height: 18
                visible: header.catalog && header.catalog.loading && header.itemCount > 0
                running: visible
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // The states fill what is left of the view below the title line.
    readonly property real fillHeight: Math.max(280, viewHeight - (bodySlot.y))

    Item {
        id: bodySlot
        anchors.top: titleLine.bottom
        width: header.width
        height: header.bodyMode === "grid" ? 10
              : header.bodyMode === "skeleton" ? skeleton.implicitHeight
              : header.fillHeight

        CatalogSkeletonGrid {
            id: skeleton
            anchors.fill: parent
            visible: header.bodyMode === "skeleton"
        }
        AppErrorState {
            objectName: "catalogErrorState"
            anchors.fill: parent
            visible: header.bodyMode === "error"
            title: "Algo deu errado"
            message: header.catalog ? header.catalog.error : ""
            icon: "error_outline"
            onRetry: header.retry()
        }
        AppEmptyState {
            objectName: "catalogEmptyState"
            anchors.fill: parent
            visible: header.bodyMode === "empty"
            readonly property bool searching: header.catalog && header.catalog.query.trim().length > 0
            title: searching ? "Nada encontrado" : "Catalogo vazio por enquanto"
            message: searching ? "Tente outro termo ou limpe a busca para voltar ao catalogo."
                               : "Tente trocar o filtro, limpar a busca ou selecionar outra categoria."
            icon: searching ? "search_off" : "video_library"
        }
    }
}
