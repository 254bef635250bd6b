import QtQuick
import Corvane

// One episode: its picture (progress bar, selected border, rating badge, watched check),
// its "T01 E03" label and a second line. A tap anywhere but the check plays it.
Item {
    id: root
    objectName: "episodeCard"

    // {source, id, label, rawTitle, subtitle, pictureUrl, showProgress, progress, selected,
    //  watched, rating}
    property var card: ({})
    property bool busy
    signal tapped()
    signal watchedToggled()

    readonly property bool hovered: hover.hovered

    width: 210
    height: 260

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Item {
        id: picture
        width: parent.width
        height: parent.height - texts.height - 10

        CachedPosterImage {
            anchors.fill: parent
            url: root.card.pictureUrl || ""
            bucket: "thumbnails"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "play_circle_outline"
        }
        Rectangle {
            objectName: "episodeProgress"
            visible: root.card.showProgress === true
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.22)
            Rectangle {
                height: parent.height
                radius: 2
                width: parent.width * (root.card.progress || 0) / 100
                color: Theme.accent
            }
        }
        SelectedPosterBorder {
            anchors.fill: parent
            radius: 0
            visible: root.card.selected === true
        }
        TinyMediaBadge {
            objectName: "episodeRating"
            visible: (root.card.rating || "").length > 0
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 8
            iconName: "star"
            text: root.card.rating || ""
            tint: "#FFD45C"
        }
        // While its change runs the check is disabled and takes no press: this keeps the
        // press from reaching the card's own tap.
        MouseArea {
            objectName: "episodeWatchedShield"
            anchors.fill: watchedButton
            visible: watchedButton.visible
        }
        WatchedToggleButton {
            id: watchedButton
            objectName: "episodeWatchedButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            anchors.bottomMargin: 18
            width: 36
            height: 36
            iconSize: 20
            watched: root.card.watched === true
            busy: root.busy
            watchedTip: "Marcar como nao assistido"
            unwatchedTip: "Marcar como assistido"
            opacity: watched || root.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 140 } }
            onClicked: root.watchedToggled()
        }
    }

    Column {
        id: texts
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 2
        Text {
            objectName: "episodeLabel"
            width: parent.width
            text: root.card.label || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            HoverHandler { id: labelHover }
            HoverToolTip {
                shown: labelHover.hovered
                delay: 500
                text: root.card.rawTitle || ""
            }
        }
        Text {
            objectName: "episodeSubtitle"
            width: parent.width
            text: root.card.subtitle || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
