import QtQuick
import Corvane

// A titled horizontal row of cards, 260 px high with 18 px between cards, dragged sideways
// by mouse, touch or trackpad. Over more than three cards two arrows show while the row is
// hovered; each scrolls by one visible width. With no cards and an empty text only that
// text shows.
Item {
    id: root

    property string title
    property int count: 0
    property Component delegate
    property string emptyText
    property bool note: false
    readonly property alias list: list
    readonly property bool hovered: hover.hovered
    readonly property bool emptyOnly: count === 0 && emptyText.length > 0

    implicitHeight: emptyOnly ? emptyLabel.implicitHeight : column.implicitHeight

    // Scrolls by one visible width in direction (-1 or 1), clamped to the row's ends;
    // nothing while the row is not laid out.
    function scrollByViewport(direction) {
        if (!list.visible || list.width <= 0)
            return
        const max = Math.max(0, list.contentWidth - list.width)
        const target = Math.max(0, Math.min(max, list.contentX + list.width * direction))
        scroll.stop()
        scroll.from = list.contentX
        scroll.to = target
        scroll.start()
    }

    Text {
        id: emptyLabel
        objectName: "sectionEmptyText"
        visible: root.emptyOnly
        width: root.width
        text: root.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    Column {
        id: column
        visible: !root.emptyOnly
        width: root.width
        spacing: 14

        Text {
            objectName: "sectionTitle"
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
        }

        Item {
            objectName: "sectionRow"
            width: parent.width
            height: 260

            HoverHandler { id: hover }

            ListView {
                id: list
                objectName: "sectionList"
                anchors.fill: parent
                orientation: ListView.Horizontal
                spacing: 18
                clip: true
                model: root.count
                delegate: root.delegate
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                // Cards are built as they come into view, plus a screen either side.
                cacheBuffer: Math.max(0, width)
                reuseItems: false

                NumberAnimation {
                    id: scroll
                    target: list
                    property: "contentX"
                    duration: 260
                    easing.type: Easing.OutCubic
                }
            }

            SectionArrow {
                objectName: "sectionArrowLeft"
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                iconName: "chevron_left"
                shown: root.count > 3 && root.hovered
                onClicked: root.scrollByViewport(-1)
            }
            SectionArrow {
                objectName: "sectionArrowRight"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                iconName: "chevron_right"
                shown: root.count > 3 && root.hovered
                onClicked: root.scrollByViewport(1)
            }
        }

        Text {
            objectName: "sectionNote"
            visible: root.note && root.emptyText.length > 0
            width: parent.width
            text: root.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
