import QtQuick
import Corvane

// A demo title card: the poster with its rating over the title and genre. The strip that
// holds the cards (DemoRows) rounds the poster's corners with the card's.
Rectangle {
    id: root

    property var item: ({})

    radius: 8
    color: "#171A22"

    DemoImage {
        id: poster
        x: 0
        y: 0
        width: parent.width
        height: parent.height - caption.height
        url: root.item.posterUrl || ""
        fit: Image.PreserveAspectCrop
        placeholderIcon: "movie"
    }

    DemoRatingBadge {
        x: 8
        y: 8
        rating: root.item.rating || 0
    }

    Column {
        id: caption
        anchors.bottom: parent.bottom
        width: parent.width
        topPadding: 8
        bottomPadding: 9
        leftPadding: 9
        rightPadding: 9
        spacing: 2

        Text {
            width: parent.width - 18
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Bold
            color: "white"
            text: root.item.title || ""
        }
        Text {
            width: parent.width - 18
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#9A9EAB"
            text: root.item.label || ""
        }
    }
}
