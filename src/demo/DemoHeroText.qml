import QtQuick
import Corvane

Column {
    id: root

    property var item: ({})

    width: 620
    spacing: 0

    Text {
        width: parent.width
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Black
        font.letterSpacing: 1
        color: "#B3B6C2"
        text: (root.item.label || "").toUpperCase()
    }

    Item { width: 1; height: 10 }

    Text {
        objectName: "heroTitle"
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        lineHeight: 1.02
        font.pixelSize: 46
        font.weight: Font.Black
        color: "white"
        text: root.item.title || ""
    }

    Item { width: 1; height: 10 }

    Flow {
        width: parent.width
        spacing: 10

        Text { textFormat: Text.PlainText; font.pixelSize: 14; font.weight: Font.DemiBold; color: "white"; text: String(root.item.year || "") }
        Text { textFormat: Text.PlainText; font.pixelSize: 14; font.weight: Font.DemiBold; color: "white"; text: root.item.kindLabel || "" }
        Row {
            spacing: 0
            Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14; font.weight: Font.DemiBold; color: "white"; text: "TMDb" }
            Item { width: 5; height: 1 }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.family: "Material Icons"
                font.pixelSize: 17
                color: "#FFC857"
                text: "star"
            }
            Item { width: 2; height: 1 }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: "white"
                text: (root.item.rating || 0).toFixed(1)
            }
        }
    }

    Item { width: 1; height: 12; visible: taglineText.visible }

    Text {
        id: taglineText
        objectName: "heroTagline"
        visible: (root.item.tagline || "").length > 0
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 16
        font.weight: Font.Medium
        color: "#B3B6C2"
        text: root.item.tagline || ""
    }
}
