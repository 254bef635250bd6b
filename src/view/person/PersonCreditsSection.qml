import QtQuick
import Corvane

// A titled list of credits: the header (title and subtitle), then either a strip saying
// there is nothing, or a 286 px carousel of cards built as they come into view, 18 px
// apart, dragged with the mouse, paged by arrows that show while the carousel is hovered.
Item {
    id: root

    property string title
    property string subtitle
    property string emptyText
    property int count: 0
    property Component delegate

    readonly property alias hovered: carouselHover.hovered
    readonly property Item list: carouselLoader.item ? carouselLoader.item.list : null
    readonly property bool empty: count === 0

    implicitHeight: header.height + 16 + (empty ? strip.implicitHeight : 286)

    // One visible width back (-1) or forward (1), clamped to the list's ends, over 260 ms;
    // nothing while the list is not laid out.
    function page(direction) {
        const l = root.list
        if (!l || !l.visible || l.width <= 0)
            return
        const max = Math.max(0, l.contentWidth - l.width)
        const target = Math.max(0, Math.min(max, l.contentX + direction * l.width))
        const anim = carouselLoader.item.scroll
        anim.stop()
        anim.from = l.contentX
        anim.to = target
        anim.start()
    }

    Row {
        id: header
        objectName: "creditsHeader"
        width: root.width
        spacing: 14

        Text {
            id: titleText
            objectName: "creditsTitle"
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        Text {
            id: subtitleText
            objectName: "creditsSubtitle"
            anchors.baseline: titleText.baseline
            width: Math.max(0, root.width - titleText.width - header.spacing)
            text: root.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    PersonEmptyStrip {
        id: strip
        y: header.height + 16
        width: root.width
        visible: root.empty
        text: root.emptyText
    }

    Item {
        id: carouselArea
        objectName: "creditsCarouselArea"
        y: header.height + 16
        width: root.width
        height: 286
        visible: !root.empty

        // The carousel's area alone, not the header, shows the arrows.
        HoverHandler {
            id: carouselHover
            enabled: !root.empty
        }

        Loader {
            id: carouselLoader
            anchors.fill: parent
            active: !root.empty
            sourceComponent: Item {
                readonly property alias list: list
                readonly property alias scroll: scroll

                ListView {
                    id: list
                    objectName: "creditsList"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 18
                    clip: true
                    model: root.count
                    delegate: root.delegate
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    flickableDirection: Flickable.HorizontalFlick
                    // Cards are built as they come into view, plus a screen either side.
                    cacheBuffer: Math.max(0, width)
                    reuseItems: false

                    NumberAnimation {
                        id: scroll
                        objectName: "creditsScroll"
                        target: list
                        property: "contentX"
                        duration: 260
                        easing.type: Easing.OutCubic
                    }
                }
            }
        }

        CarouselArrow {
            objectName: "creditsArrowLeft"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: carouselHover.hovered && !root.empty
            iconName: "chevron_left"
            onClicked: root.page(-1)
        }
        CarouselArrow {
            objectName: "creditsArrowRight"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: carouselHover.hovered && !root.empty
            iconName: "chevron_right"
            onClicked: root.page(1)
        }
    }
}
