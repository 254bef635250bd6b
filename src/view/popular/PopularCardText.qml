import QtQuick
import Corvane

// A card's title (full text as a tooltip), its meta line and, on wide cards, the overview.
Column {
    id: texts

    property var item
    property bool large: false

    spacing: 0

    Text {
        id: title
        objectName: "popularCardTitle"
        width: texts.width
        text: texts.item ? texts.item.displayTitle : ""
        textFormat: Text.PlainText
        color: "white"
        elide: Text.ElideRight
        maximumLineCount: 1
        lineHeight: 1.06
        font.family: Theme.fontFamily
        font.pixelSize: texts.large ? 30 : 15
        font.weight: Font.Medium

        HoverHandler { id: titleHover }
        AppToolTip {
            visible: titleHover.hovered
            delay: 500
            text: title.text
        }
    }
    Item {
        width: 1
        height: 8
    }
    // 8 px between facts (6 of spacing and 2 of padding), 6 px between lines.
    Flow {
        objectName: "popularCardMeta"
        width: texts.width
        spacing: 6
        Repeater {
            model: PopularLayout.metaTexts(texts.item)
            delegate: PopularMeta {
                required property string modelData
                text: modelData
                rightPadding: 2
            }
        }
    }
    Item {
        width: 1
        height: overview.visible ? 12 : 0
    }
    Text {
        id: overview
        objectName: "popularCardOverview"
        width: Math.min(texts.width, 680)
        visible: texts.large && text.length > 0
        text: texts.item && texts.item.overview ? texts.item.overview : ""
        textFormat: Text.PlainText
        color: "#B3B6C2"
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        lineHeight: 1.35
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
}
