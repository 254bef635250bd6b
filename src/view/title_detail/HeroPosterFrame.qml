import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// The hero's poster, 390 × 585: the picture (a channel's logo on its backdrop), the
// progress bar, the star, the play overlay and the watched check. The busy flags live in
// the page's state, so they outlast a rebuild; hovered and play hovered live here.
Item {
    id: root
    objectName: "heroPosterFrame"

    property string posterUrl
    property string contentType
    property real progress: 0
    property bool watched
    property bool favorite
    property bool favoriteBusy
    property bool watchedBusy
    property bool playing
    property bool hasPlay
    property bool hasWatchedAction
    property string watchedTip
    property string unwatchedTip

    signal playRequested()
    signal watchedToggled()
    signal favoriteToggled()

    readonly property bool hovered: hover.hovered
    property bool playHovered: false
    readonly property bool live: contentType === "live"

    width: 390
    height: 585

    HoverHandler { id: hover }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 22
        // Under a poster only while it is not there: the poster brings its own rounded
        // edge, and a fill beneath would show through it.
        color: root.live ? Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.55)
            : poster.phase === "ready" ? "transparent" : Theme.panel
        border.width: root.live ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.14)
        // A channel's radial backdrop covers the whole box, so its corners are cut by a
        // mask. A poster is decoded with its corners rounded and the bar below is cut by
        // rectangles of the frame's shape: no layer of its own, so nothing is rendered
        // off screen for it, nor made anew for every page.
        layer.enabled: root.live
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: frame.width
                height: frame.height
                radius: frame.radius
            }
        }

        LivePosterBackdrop {
            anchors.fill: parent
            visible: root.live
        }
        CachedPosterImage {
            id: poster
            objectName: "heroPosterImage"
            anchors.fill: parent
            anchors.margins: root.live ? 56 : 0
            url: root.posterUrl
            bucket: "posters"
            fit: root.live ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            cornerRadius: root.live ? 0 : frame.radius
            placeholderIcon: root.live ? "live_tv" : "movie"
        }

        // Each strip shows the bottom of a box of the frame's shape, so its ends follow
        // the rounded corners.
        Item {
            objectName: "heroPosterProgress"
            visible: root.progress > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 5
            clip: true
            Rectangle {
                anchors.bottom: parent.bottom
                width: frame.width
                height: frame.height
                radius: frame.radius
                color: Qt.rgba(1, 1, 1, 0.18)
            }
            Item {
                objectName: "heroPosterProgressFill"
                height: parent.height
                width: parent.width * Math.max(0, Math.min(100, root.progress)) / 100
                clip: true
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: frame.width
                    height: frame.height
                    radius: frame.radius
                    color: Theme.accent
                }
            }
        }
    }

    PosterFavoriteButton {
        objectName: "detailFavoriteButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 14
        favorite: root.favorite
        busy: root.favoriteBusy
        opacity: root.favorite || root.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 140 } }
        onClicked: root.favoriteToggled()
    }

    DetailPosterPlayOverlay {
        objectName: "posterPlayOverlay"
        anchors.centerIn: parent
        visible: root.hasPlay && opacity > 0
        shown: root.hasPlay && (root.hovered || root.playing)
        hovered: root.playHovered
        busy: root.playing
        onHoverChanged: inside => root.playHovered = inside
        onTapped: root.playRequested()
    }

    WatchedToggleButton {
        objectName: "detailWatchedButton"
        visible: root.hasWatchedAction
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        watched: root.watched
        busy: root.watchedBusy
        watchedTip: root.watchedTip
        unwatchedTip: root.unwatchedTip
        opacity: root.watched || root.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 140 } }
        onClicked: root.watchedToggled()
    }
}
