import QtQuick
import Corvane

// One row of the favourites page: its title over a 292 px row of cards 14 px apart,
// dragged sideways with the mouse; while the pointer is over the section (title included)
// and the row has cards, two arrows scroll it by one visible width. An empty row shows
// "Nenhum favorito".
Item {
    id: root

    property string title
    property var cards: []
    property var session
    property Navigator navigator
    property FavoritesViewState page

    readonly property alias list: list
    readonly property bool hovered: hover.hovered
    readonly property bool hasCards: cards && cards.length > 0
    // An arrow's scroll is under way.
    readonly property bool scrolling: scroll.running

    implicitHeight: column.height

    HoverHandler { id: hover }

    // Scrolls by one visible width in direction (-1 left, +1 right), clamped to the row's
    // ends; nothing while the row has no scroll position.
    function scrollByViewport(direction) {
        if (!list.visible || list.width <= 0 || list.count === 0)
            return
        const first = list.originX
        const last = Math.max(first, list.originX + list.contentWidth - list.width)
        const target = Math.max(first, Math.min(last, list.contentX + list.width * direction))
        scroll.stop()
        scroll.from = list.contentX
        scroll.to = target
        scroll.start()
    }

    Column {
        id: column
        width: root.width
        spacing: 12

        Text {
            objectName: "favoriteSectionTitle"
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }

        Item {
            objectName: "favoriteSectionRow"
            width: parent.width
            height: 292

            ListView {
                id: list
                objectName: "favoriteSectionList"
                anchors.fill: parent
                visible: root.hasCards
                orientation: ListView.Horizontal
                spacing: 14
                clip: true
                model: root.cards
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                cacheBuffer: Math.max(0, width)
                delegate: FavoriteCard {
                    required property var modelData
                    width: 178
                    height: ListView.view.height
                    card: modelData
                    session: root.session
                    navigator: root.navigator
                    page: root.page
                }

                NumberAnimation {
                    id: scroll
                    target: list
                    property: "contentX"
                    duration: 280
                    easing.type: Easing.OutCubic
                }
            }

            FavoriteEmptySection {
                objectName: "favoriteSectionEmpty"
                anchors.fill: parent
                visible: !root.hasCards
            }

            SectionArrow {
                objectName: "favoriteArrowLeft"
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                iconName: "chevron_left"
                shown: root.hasCards && root.hovered
                onClicked: root.scrollByViewport(-1)
            }
            SectionArrow {
                objectName: "favoriteArrowRight"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                iconName: "chevron_right"
                shown: root.hasCards && root.hovered
                onClicked: root.scrollByViewport(1)
            }
        }
    }
}
