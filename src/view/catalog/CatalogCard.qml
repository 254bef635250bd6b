import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Corvane

// A title card: poster (or a live channel's logo), rating, favourite and watched controls,
// progress, title and category. Clicking the card reports tapped(); the toggles run in the
// listing's controller, which patches the listing, and report the new states after the
// gateway has answered.
Item {
    id: card
    objectName: "catalogCard"

    property var item
    property string accessToken
    property CatalogController controller
    // Given by the continue-watching row: the card gains play and remove, loses the star.
    property CatalogCardContinueActions continueActions: null

    // Reported to the grid.
    signal tapped()
    signal favoriteReported(bool favorite)
    signal watchedReported(bool watched)

    readonly property alias cardState: cardState
    readonly property bool hovered: hover.hovered
    readonly property color gold: "#FFC857"
    readonly property color watchedGreen: "#61D394"
    // The card's border. A ready poster and the fill below it carry it in their pictures;
    // only a card drawn otherwise (waiting, no picture, a channel's logo) or under the
    // pointer has a border node of its own over the whole card.
    readonly property color edge: Qt.rgba(1, 1, 1, 0.05)
    readonly property bool edgeDrawn: poster.edgeDrawn && poster.phase === "ready"

    CatalogCardState {
        id: cardState
        item: card.item
        accessToken: card.accessToken
        controller: card.controller
        continueActions: card.continueActions
        onFavoriteToggled: (favorite) => card.favoriteReported(favorite)
        onWatchedToggled: (watched) => card.watchedReported(watched)
    }

    HoverHandler { id: hover }

    scale: hovered ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    z: hovered ? 1 : 0

    Item {
        id: frame
        anchors.fill: parent
        readonly property real radius: 14

        // The card's fill shows only under its text: the picture's box is always covered (by
        // the poster, its skeleton or placeholder, or a channel's backdrop). It is an opaque
        // picture with the bottom corners cut against the page (and the card's edge line
        // when the poster carries the rest of it), shared by the cards of one size: drawn
        // without blending, it no longer lies between one card's texts and the next card's,
        // so the scene draws all the titles (and all the subtitles) together.
        Image {
            objectName: "cardFoot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: textBlock.height
            readonly property real density: Screen.devicePixelRatio
            source: width > 0 && height > 0
                ? "image://badge/card-foot/" + Math.round(frame.radius * density) + "-161920-"
                  + Theme.pageBackground.toString().slice(1, 7)
                  + (card.edgeDrawn
                     ? "-" + Math.max(1, Math.round(density)) + "-" + poster.argbHex(card.edge)
                     : "")
                : ""
            sourceSize: Qt.size(Math.ceil(width * density), Math.ceil(height * density))
        }

        MouseArea {
            objectName: "catalogCardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.tapped()
        }

        Item {
            id: picture
            objectName: "cardPicture"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: textBlock.top

            Rectangle {
                anchors.fill: parent
                visible: cardState.live
                color: "#20242E"
            }

            CachedPosterImage {
                id: poster
                objectName: "cardPoster"
                anchors.fill: parent
                anchors.margins: cardState.live ? 18 : 0
                url: card.item && card.item.posterUrl ? card.item.posterUrl : ""
                bucket: cardState.live ? "live_logos" : "posters"
                fit: cardState.live ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                placeholderIcon: cardState.live ? "live_tv" : "movie"
                topCornerRadius: frame.radius
                cornerFill: Theme.pageBackground
                edgeColor: card.edge
            }

            // The continue-watching card's own controls are made only for such a card: a grid
            // makes cards while it scrolls, and every part of a card costs there.
            Loader {
                anchors.centerIn: parent
                active: cardState.continueMode
                sourceComponent: CatalogCardPlayOverlay {
                    objectName: "continuePlayOverlay"
                    visible: opacity > 0
                    shown: card.hovered || cardState.playing
                    busy: cardState.playing
                    onTapped: cardState.handlePlayTap()
                }
            }

            // The pill and its star are one picture, shared by every card of the same
            // width: one node where a rectangle and an icon glyph were two.
            Image {
                objectName: "ratingBadge"
                visible: cardState.ratingText.length > 0
                x: 8
                y: 8
                width: Math.ceil(8 + 15 + 3 + ratingText.implicitWidth + 8)
                height: 24
                source: visible ? "image://badge/rating-pill" : ""
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                    Math.ceil(height * Screen.devicePixelRatio))

                Text {
                    id: ratingText
                    objectName: "ratingText"
                    x: 8 + 15 + 3
                    anchors.verticalCenter: parent.verticalCenter
                    text: cardState.ratingText
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Black
                }
            }

            // While the star is disabled, a click on it must not fall through to the card.
            MouseArea {
                anchors.fill: favoriteButton
                visible: favoriteButton.visible
            }

            CatalogRoundButton {
                id: favoriteButton
                objectName: "favoriteButton"
                visible: card.hovered && !cardState.continueMode
                enabled: !cardState.busy
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                iconName: cardState.favorite ? "star" : "star_border"
                iconColor: cardState.favorite ? card.gold : "white"
                tip: cardState.favorite ? "Remover dos favoritos" : "Marcar como favorito"
                onClicked: cardState.toggleFavorite()
            }

            Loader {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                active: cardState.continueMode
                sourceComponent: Item {
                    implicitWidth: removeButton.implicitWidth
                    implicitHeight: removeButton.implicitHeight

                    MouseArea {
                        anchors.fill: parent
                        visible: removeButton.visible
                    }

                    ContinueRemoveButton {
                        id: removeButton
                        anchors.fill: parent
                        visible: card.hovered
                        busy: cardState.removing
                        onClicked: {
                            if (!busy)
                                cardState.handleRemoveFromContinue()
                        }
                    }
                }
            }

            CatalogRoundButton {
                objectName: "watchedBadge"
                visible: !cardState.live && cardState.watched
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                iconName: "done_all"
                iconSize: 18
                iconColor: card.watchedGreen
                tip: cardState.series ? "Marcar serie como nao assistida" : "Marcar como nao assistido"
                onClicked: cardState.toggleWatched()
            }

            CatalogRoundButton {
                id: unwatched
                objectName: "unwatchedBadge"
                visible: !cardState.live && !cardState.watched && card.hovered
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                iconName: "check"
                iconSize: 18
                iconColor: hovered ? card.watchedGreen : Theme.textSecondary
                tip: cardState.series ? "Marcar serie como assistida" : "Marcar como assistido"
                onClicked: cardState.toggleWatched()
            }

            Rectangle {
                objectName: "progressBar"
                visible: cardState.progress > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 4
                color: Qt.rgba(0, 0, 0, 0.34)
                Rectangle {
                    width: parent.width * cardState.progress
                    height: parent.height
                    color: Theme.accent
                }
            }
        }

        // Sized by bindings rather than a positioner: the poster's box is final as soon as
        // the card is created, so its picture is asked for once, at the size it is shown.
        Item {
            id: textBlock
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 10 + titleText.implicitHeight + 4 + subtitleRow.height + 12

            Text {
                id: titleText
                objectName: "cardTitle"
                x: 10
                y: 10
                width: parent.width - 20
                text: card.item ? card.item.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium

                HoverHandler { id: titleHover }
                // Made when the pointer comes, not with every card.
                Loader {
                    active: titleHover.hovered
                    sourceComponent: AppToolTip {
                        objectName: "cardTitleTip"
                        parent: titleText
                        visible: titleHover.hovered
                        delay: 500
                        text: titleText.text
                    }
                }
            }
            Item {
                id: subtitleRow
                x: 10
                y: titleText.y + titleText.implicitHeight + 4
                width: parent.width - 20
                height: subtitleText.implicitHeight
                Text {
                    id: subtitleText
                    objectName: "cardSubtitle"
                    anchors.left: parent.left
                    anchors.right: yearText.left
                    anchors.rightMargin: yearText.text.length > 0 ? 6 : 0
                    text: cardState.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    id: yearText
                    objectName: "cardYear"
                    anchors.right: parent.right
                    text: card.item && card.item.releaseYear ? String(card.item.releaseYear) : ""
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }

    // Rounded corners without a layer per card (a layer halves the frame rate while
    // scrolling): a poster comes with its top corners rounded; the skeleton, the
    // placeholder and a channel's backdrop are square, and a ring in the page colour hides
    // their corners outside the radius. Only those cards draw it: the ring keeps the
    // scene from drawing the cards' like parts together, which costs about a quarter of
    // the frame rate while scrolling.
    Rectangle {
        objectName: "cornerRing"
        visible: !poster.cornersRounded || poster.phase !== "ready"
        anchors.fill: parent
        anchors.margins: -8
        radius: frame.radius + 8
        color: "transparent"
        border.width: 8
        border.color: Theme.pageBackground
    }
    Rectangle {
        objectName: "cardBorder"
        visible: card.hovered || !card.edgeDrawn
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        // The hovered line is white at 16 %; over the drawn-in edge it is the alpha that
        // blends with the edge to that.
        border.color: !card.hovered ? card.edge
            : Qt.rgba(1, 1, 1, card.edgeDrawn ? 1 - (1 - 0.16) / (1 - card.edge.a) : 0.16)
    }
}
