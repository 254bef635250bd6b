import QtQuick
import Corvane

// The carousel of trending titles at the top of the home screen: a skeleton while loading,
// nothing when the list is empty or failed, else one slide per title that turns every 7 s,
// with arrows and dots from two slides on.
Item {
    id: banner
    objectName: "trendingBanner"

    property HomeController home
    property Navigator navigator
    property var session
    property real bannerHeight: 520
    // The page's scroll view, for the vertical wheel.
    property Flickable page

    readonly property alias bannerState: bannerState
    readonly property alias pages: pages
    readonly property bool hovered: bannerHover.hovered

    // Out of the page's view above: kept in place, not drawn.
    property bool scrolledPast: false

    height: bannerState.loading || bannerState.shown ? bannerHeight : 0
    visible: height > 0 && !scrolledPast

    TrendingBannerState {
        id: bannerState
        home: banner.home
        navigator: banner.navigator
        session: banner.session
        attached: pages.count > 0 && pages.width > 0
        onScreen: banner.visible
        onScrollRequested: (index) => {
            pageAnimation.stop()
            pageAnimation.index = index
            pageAnimation.to = banner.offsetOf(index)
            pageAnimation.start()
        }
    }

    HoverHandler { id: bannerHover }

    TrendingSkeleton {
        anchors.fill: parent
        visible: bannerState.loading
    }

    ListView {
        id: pages
        objectName: "trendingPages"
        anchors.fill: parent
        visible: bannerState.shown
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: bannerState.items
        delegate: TrendingSlide {
            required property var modelData
            required property int index
            width: pages.width
            height: pages.height
            entry: modelData
            onOpened: bannerState.open(index)
        }
        onMovementEnded: bannerState.currentIndex = banner.indexAt(contentX)
        // The slides take the new width; the offset of the old one would rest between two.
        onWidthChanged: Qt.callLater(banner.resettle)
    }

    // Puts the slide an animation heads for, else the current one, back in place.
    function resettle() {
        const index = pageAnimation.running ? pageAnimation.index : bannerState.currentIndex
        pageAnimation.stop()
        pages.cancelFlick()
        pages.contentX = banner.offsetOf(index)
        bannerState.currentIndex = index
    }

    // After a new width the list keeps its shown slide where it was and moves its origin:
    // slide positions count from the origin.
    function offsetOf(index) {
        return pages.originX + index * pages.width
    }
    function indexAt(offset) {
        return Math.round((offset - pages.originX) / Math.max(1, pages.width))
    }

    NumberAnimation {
        id: pageAnimation
        objectName: "trendingPageAnimation"
        // The slide it heads for.
        property int index: 0
        target: pages
        property: "contentX"
        duration: 320
        easing.type: Easing.OutCubic
        onFinished: bannerState.currentIndex = banner.indexAt(pages.contentX)
    }

    HomeWheelRouter {
        anchors.fill: pages
        list: pages
        page: banner.page
    }

    BannerArrow {
        objectName: "bannerPrevious"
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        shown: bannerState.count > 1 && banner.hovered
        iconName: "chevron_left"
        tip: "Banner anterior"
        onClicked: bannerState.goPrevious()
    }
    BannerArrow {
        objectName: "bannerNext"
        x: parent.width - width - 24
        anchors.verticalCenter: parent.verticalCenter
        shown: bannerState.count > 1 && banner.hovered
        iconName: "chevron_right"
        tip: "Proximo banner"
        onClicked: bannerState.goNext()
    }

    Row {
        objectName: "bannerDots"
        visible: bannerState.count > 1
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        spacing: 8
        Repeater {
            model: bannerState.count > 1 ? bannerState.count : 0
            BannerDot {
                required property int index
                active: index === bannerState.currentIndex
                onClicked: bannerState.goTo(index)
            }
        }
    }
}
