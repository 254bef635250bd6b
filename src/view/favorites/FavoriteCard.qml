import QtQuick
import QtQuick.Controls
import Corvane

// One favourite: the poster (or a channel's whole logo), the rating pill, the remove
// button while hovered, the watched badge (never on a channel), the title and the
// subtitle. The card grows slightly while hovered; a click opens the title page.
Item {
    id: root
    objectName: "favoriteCard"

    // A card map of FavoritesViewState.
    property var card
    property var session
    property Navigator navigator
    property FavoritesViewState page

    readonly property alias cardState: cardState
    readonly property bool hovered: hover.hovered
    readonly property bool live: card ? card.live : false

    FavoriteCardState {
        id: cardState
        item: root.card ? root.card.item : undefined
        session: root.session
        page: root.page
    }

    HoverHandler { id: hover }

    scale: hovered ? 1.04 : 1
    z: hovered ? 1 : 0
    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    function open() {
        if (root.navigator && root.card)
            CatalogDetailLauncher.open(root.navigator, root.session, root.card.item)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 16
        color: "#1B1F29"
        border.width: 1
        border.color: root.hovered ? Qt.rgba(1, 1, 1, 0.30) : Qt.rgba(1, 1, 1, 0.08)
        Behavior on border.color { ColorAnimation { duration: 160 } }

        MouseArea {
            objectName: "favoriteCardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.open()
        }

        Item {
            id: picture
            objectName: "favoriteCardPicture"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: texts.top
            anchors.margins: 1
            anchors.bottomMargin: 10

            Rectangle {
                anchors.fill: parent
                radius: 15
                color: root.live ? "#10131A" : "#20242E"
            }

            CachedPosterImage {
                objectName: "favoriteCardImage"
                anchors.fill: parent
                anchors.margins: root.live ? 18 : 0
                url: root.card ? root.card.posterUrl : ""
                bucket: root.card ? root.card.bucket : "posters"
                fit: root.live ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                placeholderIcon: root.card ? root.card.placeholderIcon : "movie"
            }

            FavoriteRatingBadge {
                objectName: "favoriteRatingBadge"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 8
                visible: root.card && root.card.ratingText.length > 0
                text: root.card ? root.card.ratingText : ""
            }

            // A disabled button takes no press: this keeps a press on the busy button from
            // reaching the card, which would open the title.
            MouseArea {
                objectName: "favoriteRemoveShield"
                anchors.fill: removeButton
                visible: removeButton.visible
            }

            DetailRoundIconButton {
                id: removeButton
                objectName: "favoriteRemoveButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: 36
                height: 36
                visible: root.hovered
                enabled: !cardState.busy
                iconName: "star"
                iconColor: "#FFC857"
                iconSize: 20
                tip: "Remover dos favoritos"
                onClicked: cardState.removeFavorite()
            }

            FavoriteWatchedBadge {
                objectName: "favoriteWatchedBadge"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                visible: root.card ? root.card.watchedBadge : false
            }
        }

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 12
            spacing: 3

            Text {
                id: titleText
                objectName: "favoriteCardTitle"
                width: parent.width
                text: root.card ? root.card.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold

                HoverHandler { id: titleHover }
                AppToolTip {
                    visible: titleHover.hovered && titleText.text.length > 0
                    delay: 400
                    text: titleText.text
                }
            }
            Text {
                objectName: "favoriteCardSubtitle"
                width: parent.width
                text: root.card ? root.card.subtitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
