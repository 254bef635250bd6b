import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Corvane

// The signed-in hub: a translucent app bar over one scroll view holding the listing's title
// line and the catalogue grid. Logic lives in HomeViewState; this file lays out and binds.
FocusScope {
    id: root
    objectName: "homeView"

    property var session
    property Navigator navigator

    readonly property alias viewState: viewState
    readonly property alias grid: grid
    readonly property real barHeight: 70
    // The page's message host (UiUtils.snackbar).
    readonly property var snackbarHost: messageHost
    readonly property CatalogController catalog: viewState.catalog
    readonly property bool listingEmpty: grid.count === 0
    // Kept for the trending banner: 86 % of the body's height, within 576..816.
    readonly property real bannerHeight: viewState.bannerHeight(height)

    HomeViewState {
        id: viewState
        session: root.session
        navigator: root.navigator
        onClearSearchField: topBar.clearSearch()
        onScrollToFiltersRequested: root.scrollToCatalogFilters()
        view: root
        onScrollToTopRequested: {
            scrollAnimation.stop()
            grid.contentY = grid.originY - grid.topMargin
        }
        onMessageRequested: (text) => UiUtils.snackbar(root, text)
        // A page that lands while the view sits at the end moves nothing, so no scroll
        // event asks for the next one: the fresh distance (rows laid out now) is reported.
        onListingSettled: {
            if (grid.count > 0) {
                grid.forceLayout()
                viewState.onScroll(grid.distanceToEnd())
            }
        }
    }

    // What a card opens: the title page compiled ahead on the QML loader's thread, so that
    // the first open does not wait for it.
    property Component titlePageAhead: null

    Component.onCompleted: {
        viewState.start()
        titlePageAhead = Qt.createComponent("../title_detail/CatalogDetailView.qml",
                                            Component.Asynchronous)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    // Where the category strip sits in the scrolled content; the filters scroll there.
    function categoryHeaderOffset() {
        const header = grid.headerItem
        if (!header)
            return -1
        return header.y + header.categoryHeaderY
    }

    // The scroll offset that puts the category strip just under the app bar.
    function catalogFiltersTarget() {
        const offset = categoryHeaderOffset()
        const minY = grid.originY - grid.topMargin
        const maxY = Math.max(minY, grid.originY + grid.contentHeight + grid.bottomMargin - grid.height)
        return Math.max(minY, Math.min(maxY, offset - root.barHeight))
    }

    function scrollToCatalogFilters() {
        root.filtersHeld = true
        scrollAnimation.stop()
        scrollAnimation.to = catalogFiltersTarget()
        scrollAnimation.start()
    }

    // After a search, a type switch or a sort, the strip stays under the app bar while the
    // listing reloads below it, until the user scrolls the page.
    property bool filtersHeld: false

    // With no card listed, the header is the whole page (skeleton, error or empty view). A
    // change of its height keeps the first card's place and so pushes the page's top above
    // the view, out of reach: the page is shown from its top instead. When cards come back
    // the header shrinks again, and the view must not stay above the content's start. While
    // the filters are held, the strip stays under the app bar instead, whatever shows below.
    function keepStateInView() {
        const header = grid.headerItem
        if (!header)
            return
        const top = grid.originY - grid.topMargin
        if (root.filtersHeld) {
            const target = catalogFiltersTarget()
            if (scrollAnimation.running && header.bodyMode === "grid") {
                if (Math.abs(scrollAnimation.to - target) > 0.5) {
                    scrollAnimation.stop()
                    scrollAnimation.to = target
                    scrollAnimation.start()
                }
            } else {
                scrollAnimation.stop()
                grid.contentY = target
            }
        } else if (header.bodyMode !== "grid") {
            scrollAnimation.stop()
            grid.contentY = top
        } else if (grid.contentY < top || (root.pageAtTop && !scrollAnimation.running)) {
            grid.contentY = top
        }
    }

    // The banner and the row arrive after the first cards; the grid keeps the first card's
    // place when the header grows, which would push the page's top out of view. A page at
    // its top stays there.
    property bool pageAtTop: true

    Connections {
        target: grid.headerItem
        function onBodyModeChanged() { root.keepStateInView() }
    }

    // A refused category order, from either copy of the strip: the pinned one may have gone
    // before the gateway answered.
    Connections {
        target: viewState.home
        function onReorderFailed(message) { UiUtils.snackbar(root, message) }
    }

    NumberAnimation {
        id: scrollAnimation
        target: grid
        property: "contentY"
        duration: 420
        easing.type: Easing.OutCubic
    }

    GridView {
        id: grid
        objectName: "catalogGrid"
        anchors.fill: parent
        focus: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        currentIndex: -1
        cacheBuffer: 600
        model: root.catalog.items

        // The content width inside the 24 px side padding; tiles of at most 190 px, 18 px apart.
        readonly property real innerWidth: Math.max(0, width - 48)
        readonly property int columns: Math.max(1, Math.ceil(innerWidth / 208))
        readonly property real tileWidth: (innerWidth - (columns - 1) * 18) / columns
        readonly property real tileHeight: tileWidth / 0.68
        // Measured when asked: a binding read inside onContentYChanged may not have seen
        // the new offset yet, and a single jump to the end would then report the old one.
        function distanceToEnd() { return originY + contentHeight - contentY - height }

        // A hair under the exact share so the view never drops a column to rounding.
        cellWidth: (innerWidth + 18) / columns - 0.001
        cellHeight: tileHeight + 18

        ScrollBar.vertical: ScrollBar {
            objectName: "catalogScrollBar"
            topPadding: root.barHeight
        }

        onContentYChanged: {
            root.pageAtTop = contentY <= originY - topMargin + 0.5
            viewState.updatePinned(contentY, headerItem ? headerItem.y + headerItem.categoryHeaderY : NaN)
            if (count > 0)
                viewState.onScroll(distanceToEnd())
        }
        // A scroll the user makes (drag, flick, wheel, keys) ends the hold on the filters;
        // the wheel routers over the horizontal lists scroll the page through this.
        function scrollByUser(y) {
            root.filtersHeld = false
            scrollAnimation.stop()
            contentY = y
        }
        onMovementStarted: {
            root.filtersHeld = false
            scrollAnimation.stop()
        }
        Keys.onPressed: (event) => {
            root.filtersHeld = false
            event.accepted = false
        }
        onOriginYChanged: root.keepStateInView()
        onContentHeightChanged: root.keepStateInView()

        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        function openCurrent() {
            if (currentIndex >= 0)
                viewState.openTitle(root.catalog.items.itemAt(currentIndex))
        }

        // Tab reaches the cards after the bar's controls: the focus lands on the first card
        // in view, marked by its ring, where Return opens it and the arrows move on. Only
        // the keyboard picks a card, so a page given back its focus stays where it is.
        function focusFromKeyboard(reason) {
            // With no card there is nothing to mark: the round goes on in the bar.
            if (count === 0) {
                const next = reason === Qt.BacktabFocusReason ? topBar.searchField
                                                               : topBar.popularButton
                next.forceActiveFocus(reason)
                return
            }
            if (currentIndex < 0) {
                const first = indexAt(cellWidth / 2, Math.max(contentY + root.barHeight, 0) + 1)
                currentIndex = first >= 0 ? first : 0
            }
            forceActiveFocus(reason)
        }
        Keys.onTabPressed: topBar.popularButton.forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: topBar.searchField.forceActiveFocus(Qt.BacktabFocusReason)

        header: HomeListingHeader {
            width: grid.width
            catalog: root.catalog
            home: viewState.home
            navigator: root.navigator
            session: viewState.session
            accessToken: viewState.accessToken
            page: grid
            stripPinned: viewState.pinnedCategoryHeader
            // The strip also moves while the rows above it fill in, with no scroll: the
            // pinned copy follows its place, or it would cover a page still at its top.
            onYChanged: viewState.updatePinned(grid.contentY, y + categoryHeaderY)
            onCategoryHeaderYChanged: viewState.updatePinned(grid.contentY, y + categoryHeaderY)
            bannerHeight: root.bannerHeight
            viewTop: grid.contentY - y
            onRefreshRequested: viewState.refreshAfterPlaybackReturn()
            onCategoryChosen: (name) => viewState.selectCategory(name)
            onFavoritesChosen: viewState.selectFavorites()
            onNoveltiesChosen: viewState.selectNovelties()
            typeLabel: viewState.typeLabel
            barHeight: root.barHeight
            viewHeight: grid.height
            onRetry: viewState.retry()
        }

        delegate: Item {
            id: cell
            required property var item
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight

            CatalogCard {
                x: 24
                width: grid.tileWidth
                height: grid.tileHeight
                item: cell.item
                accessToken: viewState.accessToken
                controller: root.catalog
                onTapped: viewState.openTitle(cell.item)
            }
            Rectangle {
                objectName: "catalogFocusRing"
                x: 20
                y: -4
                width: grid.tileWidth + 8
                height: grid.tileHeight + 8
                radius: 18
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                visible: grid.activeFocus && grid.currentIndex === cell.index
            }
        }

        footer: Item {
            width: grid.width
            height: grid.count > 0 ? 64 + 32 : 0
            CatalogLoadMoreTile {
                anchors.left: parent.left
                anchors.right: parent.right
                height: 64
                visible: grid.count > 0
                controller: root.catalog
            }
        }
    }

    // The app bar: the content scrolls under it, blurred.
    Item {
        id: appBar
        objectName: "homeAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.barHeight
        clip: true

        // Only what the bar covers is taken, at a quarter of its resolution, and blurred
        // there: a blur this wide keeps nothing finer anyway. Scaled back up it matches the
        // full-size blur (sigma 18) at a sixteenth of the pixels.
        ShaderEffectSource {
            id: barBackdrop
            objectName: "barBackdrop"
            width: barBlur.width
            height: barBlur.height
            sourceItem: grid
            sourceRect: Qt.rect(0, 0, barBlur.width * barBlur.reduction,
                                barBlur.height * barBlur.reduction)
            textureSize: Qt.size(barBlur.width, barBlur.height)
            visible: false
            // Live at rest, so whatever changes under the bar shows at once. While the page
            // scrolls the copy is taken at most every 100 ms: taking it draws the grid a
            // second time and blurs it in six passes, a fifth of a frame's cost on a
            // software renderer, and a blur this wide hides a frame's lag.
            live: !backdropScroll.running
            smooth: true
        }
        Timer {
            id: backdropScroll
            interval: 150
            onTriggered: barBackdrop.scheduleUpdate()
        }
        Timer {
            interval: 100
            repeat: true
            running: backdropScroll.running
            onTriggered: barBackdrop.scheduleUpdate()
        }
        Connections {
            target: grid
            function onContentYChanged() { backdropScroll.restart() }
        }
        FastBlur {
            id: barBlur
            readonly property int reduction: 4
            width: Math.ceil(appBar.width / reduction)
            height: Math.ceil(appBar.height / reduction)
            transformOrigin: Item.TopLeft
            scale: reduction
            smooth: true
            source: barBackdrop
            radius: 36 / reduction
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.64)
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }

        // Dragging the bar anywhere but on a control moves the window.
        MouseArea {
            objectName: "appBarDragArea"
            anchors.fill: parent
            onPressed: WindowShell.startMove()
            onDoubleClicked: viewState.toggleMaximizeWindow()
        }

        Row {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 10

            HomeTopBar {
                id: topBar
                width: parent.width - separatorBlock.width - profileMenuSlot.width - windowButtons.width
                height: parent.height
                controller: root.catalog
                sortLabels: viewState.sortLabels
                sortIndex: viewState.sortIndex
                onOpenPopular: viewState.openPopular()
                onTypeSelected: (type) => viewState.selectType(type)
                onSearchChanged: (text) => viewState.searchChanged(text)
                onSortChosen: (index) => viewState.selectSortAt(index)
                onTabbedForward: grid.focusFromKeyboard(Qt.TabFocusReason)
                onTabbedBack: grid.focusFromKeyboard(Qt.BacktabFocusReason)
            }
            Item {
                id: separatorBlock
                width: 25
                height: parent.height
                Rectangle {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 28
                    color: Qt.rgba(1, 1, 1, 0.24)
                }
            }
            AccountProfileMenu {
                id: profileMenuSlot
                objectName: "profileMenuSlot"
                height: parent.height
                session: viewState.session
                navigator: root.navigator
                home: root
                label: viewState.profileLabel
                panelLayer: root
                sessionCallback: (session) => viewState.updateSession(session)
                onManualImportRequested: viewState.showManualImportOverlay()
            }
            HomeWindowButtons {
                id: windowButtons
                anchors.verticalCenter: parent.verticalCenter
                maximized: viewState.windowMaximized
                onMinimizeRequested: viewState.minimizeWindow()
                onToggleMaximizeRequested: viewState.toggleMaximizeWindow()
                onCloseRequested: viewState.closeWindow()
            }
        }
    }

    // The category strip pinned under the app bar once the page has scrolled past it: a
    // second strip of its own over the same controller.
    Loader {
        id: pinnedHeader
        objectName: "pinnedCategoryHeader"
        y: root.barHeight
        width: parent.width
        active: viewState.pinnedCategoryHeader
        sourceComponent: CategoryHeaderSurface {
            width: pinnedHeader.width
            CategoryStrip {
                objectName: "pinnedCategoryStrip"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                controller: root.catalog
                home: viewState.home
                page: grid
                onCategoryChosen: (name) => viewState.selectCategory(name)
                onFavoritesChosen: viewState.selectFavorites()
                onNoveltiesChosen: viewState.selectNovelties()
            }
        }
    }

    // Laid over the page: the film-reel badge, then the import overlay.
    FilmReelFloatingBadge {
        id: filmReelBadgeSlot
        objectName: "filmReelBadgeSlot"
        z: 10
    }
    Loader {
        id: importOverlaySlot
        objectName: "importOverlaySlot"
        anchors.fill: parent
        z: 20
        active: viewState.importOverlay !== HomeViewState.NoImportOverlay
        sourceComponent: viewState.importOverlay === HomeViewState.ManualImportOverlay
                         ? manualImportOverlay : recoveryImportOverlay
        onActiveChanged: if (!active) grid.forceActiveFocus()
    }
    Component {
        id: manualImportOverlay
        ImportRecoveryOverlay {
            session: viewState.session
            mode: ImportOverlayMode.Manual
            backdropSource: grid
            hideCallback: () => viewState.hideManualImportOverlay()
        }
    }
    Component {
        id: recoveryImportOverlay
        ImportRecoveryOverlay {
            session: viewState.session
            mode: ImportOverlayMode.OnboardingRecovery
            job: viewState.importOverlayJob
            backdropSource: grid
            hideCallback: () => viewState.hideImportRecoveryOverlay()
            recoveryFinishedCallback: (job) => viewState.refreshHomeAfterOnboardingRecoveryFinished(job)
            jobChangedCallback: (job) => viewState.updateOnboardingRecoveryJob(job)
        }
    }

    AppSnackbarHost { id: messageHost }

    Shortcut {
        sequence: StandardKey.Find
        onActivated: topBar.searchField.forceActiveFocus()
    }
}
