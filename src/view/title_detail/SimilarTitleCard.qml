import QtQuick
import Corvane

// One similar title: the poster, the title (whole as tooltip) and, when there is one, the
// year and category line. A tap opens its page in place of this one.
Item {
    id: root
    objectName: "similarCard"

    // {title, metaLine, posterUrl}
    property var card: ({})
    signal tapped()

    width: 182
    height: 260

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Rectangle {
        width: parent.width
        height: Math.max(0, parent.height - texts.height - 10)
        radius: 14
        color: Theme.panel
        clip: true

        CachedPosterImage {
            objectName: "similarPoster"
            anchors.fill: parent
            url: root.card.posterUrl || ""
            bucket: "posters"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "movie"
        }
    }

    Column {
        id: texts
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 2
        Text {
            objectName: "similarTitle"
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
            HoverToolTip {
                shown: titleHover.hovered
                delay: 500
                text: root.card.title || ""
            }
        }
        Text {
            objectName: "similarMeta"
            visible: text.length > 0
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
