import QtQuick
import Corvane

// "Continuar assistindo": the profile's titles in progress, between the banner and the
// category strip. It takes no space while loading, when empty or after a failed load.
Item {
    id: section
    objectName: "continueWatchingSection"

    property HomeController home
    property Navigator navigator
    property var session
    property string accessToken
    // The page's scroll view, for the vertical wheel.
    property Flickable page

    signal refreshRequested()

    readonly property alias sectionState: rowState
    readonly property alias list: list
    readonly property bool hovered: rowHover.hovered
    // The list scrolls at all; recomputed whenever its content or size changes.
    readonly property real minX: list.originX - list.leftMargin
    readonly property real maxX: Math.max(minX, list.originX + list.contentWidth + list.rightMargin - list.width)
    readonly property bool canScroll: maxX - minX > 1

    // Out of the page's view above: kept in place, not drawn.
    property bool scrolledPast: false

    implicitHeight: rowState.shown ? content.height : 0
    height: implicitHeight
    visible: rowState.shown

    ContinueWatchingSectionState {
        id: rowState
        home: section.home
        navigator: section.navigator
        session: section.session
        onRefreshRequested: section.refreshRequested()
        onRemoveFailed: (message) => UiUtils.snackbar(section, message)
    }

    HoverHandler { id: rowHover }

    function scrollByViewport(direction) {
        const target = Math.max(minX, Math.min(maxX, list.contentX + direction * list.width))
        scrollAnimation.stop()
        scrollAnimation.to = target
        scrollAnimation.start()
    }

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentX"
        duration: 260
        easing.type: Easing.OutCubic
    }

    Column {
        id: content
        width: parent.width
        visible: !section.scrolledPast
        topPadding: 22
        bottomPadding: 6

        Text {
            objectName: "continueWatchingTitle"
            x: 24
            text: "Continuar assistindo"
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Black
        }
        Item { width: 1; height: 12 }
        Item {
            width: parent.width
            height: 248

            ListView {
                id: list
                objectName: "continueWatchingList"
                anchors.fill: parent
                orientation: ListView.Horizontal
                spacing: 14
                leftMargin: 24
                rightMargin: 24
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: rowState.items
                cacheBuffer: 400

                delegate: Item {
                    id: cell
                    required property var item
                    width: 164
                    height: list.height

                    CatalogCard {
                        y: 6
                        width: parent.width
                        height: parent.height - 12
                        item: cell.item
                        accessToken: section.accessToken
                        controller: section.home ? section.home.catalog : null
                        continueActions: rowState
                        onTapped: rowState.open(cell.item)
                        onFavoriteReported: (favorite) => rowState.favoriteChanged(cell.item, favorite)
                        onWatchedReported: rowState.watchedChanged()
                    }
                }
            }

            HomeWheelRouter {
                anchors.fill: parent
                list: list
                page: section.page
            }

            ContinueWatchingArrow {
                objectName: "continueArrowLeft"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                shown: section.canScroll && section.hovered
                iconName: "chevron_left"
                tip: "Rolar para esquerda"
                onClicked: section.scrollByViewport(-1)
            }
            ContinueWatchingArrow {
                objectName: "continueArrowRight"
                x: parent.width - width - 8
                anchors.verticalCenter: parent.verticalCenter
                shown: section.canScroll && section.hovered
                iconName: "chevron_right"
                tip: "Rolar para direita"
                onClicked: section.scrollByViewport(1)
            }
        }
    }
}
