import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// One title of a shelf: its picture under a shade, the rank, the texts and the play circle.
// A tap opens the title page; the circle plays.
Item {
    id: card
    objectName: "popularCard"

    property var item
    property string size: "medium"
    property PopularViewState actions

    readonly property bool large: size === "large"
    readonly property bool small: size === "small"
    readonly property alias cardState: cardState
    readonly property bool hovered: cardState.hovered
    readonly property alias overlay: overlay
    readonly property string pictureUrl: PopularLayout.cardPicture(item, size)
    readonly property bool showsPicture: picture.status === Image.Ready

    PopularCardState {
        id: cardState
        actions: card.actions
        item: card.item
    }

    HoverHandler {
        id: cardHover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: cardState.hovered = hovered
    }

    // The frame's shadow, drawn behind the clipped content (a glow is far cheaper to draw
    // than a blurred copy of the card).
    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 14
        anchors.bottomMargin: -14
        cornerRadius: 18 + glowRadius
        glowRadius: cardState.hovered ? 24 : 14
        spread: 0
        color: Qt.rgba(0, 0, 0, cardState.hovered ? 0.36 : 0.22)
        Behavior on glowRadius { NumberAnimation { duration: 180 } }
        Behavior on color { ColorAnimation { duration: 180 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "#20242E"
    }

    Item {
        id: content
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: content.width
                height: content.height
                radius: 18
            }
        }

        PopularImageFallback {
            anchors.fill: parent
            small: card.small
            visible: !card.showsPicture
        }
        Image {
            id: picture
            objectName: "popularCardPicture"
            anchors.fill: parent
            source: card.pictureUrl
            // Decoded at the size it is shown at, not the picture's own.
            sourceSize: Qt.size(Math.ceil(card.width), Math.ceil(card.height))
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: card.showsPicture
        }
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: card.large ? Qt.point(width, 0) : Qt.point(0, height)
            gradient: Gradient {
                GradientStop { position: 0; color: card.large ? "#DD08090D" : "#1008090D" }
                GradientStop { position: 0.5; color: card.large ? "#8A08090D" : "#3508090D" }
                GradientStop { position: 1; color: card.large ? "#2208090D" : "#E308090D" }
            }
        }
    }

    MouseArea {
        objectName: "popularCardTapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: cardState.open()
    }

    PopularRankBadge {
        x: card.small ? 12 : 18
        y: card.small ? 12 : 18
        rank: card.item ? card.item.rankOrder + 1 : 1
    }

    PopularCardText {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: card.small ? 12 : 22
        anchors.rightMargin: card.small ? 12 : 22
        anchors.bottomMargin: card.small ? 12 : 18
        item: card.item
        large: card.large
    }

    PopularPlayOverlay {
        id: overlay
        anchors.fill: parent
        shown: cardState.hovered || cardState.busy
        playHovered: cardState.playHovered
        busy: cardState.busy
        small: card.small
        onPlayHover: (value) => cardState.playHovered = value
        onPlayRequested: cardState.play()
    }

    // The border, over everything.
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: cardState.hovered ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.58) : Qt.rgba(1, 1, 1, 0.08)
        Behavior on border.color { ColorAnimation { duration: 180 } }
    }
}
