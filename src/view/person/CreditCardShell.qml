import QtQuick
import Corvane

// One credit: the poster (with the rating badge when there is a rating), the title, the
// role line and, when there is one, the meta line. The whole card is one tap target, and
// only when it has a tap action.
Item {
    id: root
    objectName: "creditCard"

    // {posterUrl, title, roleLine, metaLine, hasRating, ratingText}
    property var card: ({})
    property bool tappable: false
    signal tapped()

    readonly property bool hasMeta: (card.metaLine || "").length > 0

    width: 168
    height: 286

    MouseArea {
        objectName: "creditCardTapArea"
        anchors.fill: parent
        enabled: root.tappable
        visible: root.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Item {
        id: poster
        width: parent.width
        height: Math.max(0, parent.height - texts.height - 10)

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.panel
        }
        CachedPosterImage {
            objectName: "creditPoster"
            anchors.fill: parent
            url: root.card.posterUrl || ""
            bucket: "posters"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "movie"
        }
        RatingBadge {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 8
            visible: root.card.hasRating === true
            text: root.card.ratingText || ""
        }
    }

    Column {
        id: texts
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 2

        Text {
            objectName: "creditTitle"
            width: parent.width
            text: root.card.title || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            HoverHandler { id: titleHover }
            AppToolTip {
                visible: titleHover.hovered
                delay: 500
                text: root.card.title || ""
            }
        }
        Text {
            objectName: "creditRole"
            width: parent.width
            text: root.card.roleLine || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "creditMeta"
            visible: root.hasMeta
            width: parent.width
            text: root.card.metaLine || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
