import QtQuick
import Corvane

// One season: its poster (with the selected border and the watched check), its name and
// its episode count. A tap jumps the episode row to the season.
Item {
    id: root
    objectName: "seasonCard"

    // {seasonNumber, name, countText, selected, watched, posterUrl}
    property var card: ({})
    property bool busy
    signal tapped()
    signal watchedToggled()

    readonly property bool hovered: hover.hovered

    width: 180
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
            url: root.card.posterUrl || ""
            bucket: "season_posters"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "video_library"
        }
        SelectedPosterBorder {
            anchors.fill: parent
            radius: 0
            visible: root.card.selected === true
        }
        // While its change runs the check is disabled and takes no press: this keeps the
        // press from reaching the card's own tap.
        MouseArea {
            objectName: "seasonWatchedShield"
            anchors.fill: watchedButton
            visible: watchedButton.visible
        }
        WatchedToggleButton {
            id: watchedButton
            objectName: "seasonWatchedButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: 36
            height: 36
            iconSize: 20
            watched: root.card.watched === true
            busy: root.busy
            watchedTip: "Marcar temporada como nao assistida"
            unwatchedTip: "Marcar temporada como assistida"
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
            objectName: "seasonName"
            width: parent.width
            text: root.card.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            HoverHandler { id: nameHover }
            HoverToolTip {
                shown: nameHover.hovered
                delay: 500
                text: root.card.name || ""
            }
        }
        Text {
            objectName: "seasonCount"
            width: parent.width
            text: root.card.countText || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
