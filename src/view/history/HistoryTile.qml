import QtQuick
import Corvane

// One history entry: the 82 × 120 picture, the title, the subtitle and the pills
// ("Assistido", the completion date when there is one, the rating), and a chevron. A
// click anywhere opens the title.
Rectangle {
    id: root
    objectName: "historyEntryTile"

    // An entry map of HistoryViewState.
    property var entry

    signal open()

    readonly property bool live: entry ? entry.live : false

    implicitHeight: 140
    radius: 16
    color: hover.hovered ? "#1F2430" : "#1A1E27"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, hover.hovered ? 0.16 : 0.06)

    HoverHandler { id: hover }
    MouseArea {
        objectName: "historyTileArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }

    Rectangle {
        id: picture
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 82
        height: 120
        radius: 10
        color: root.live ? "#10131A" : "#20242E"
        clip: true

        CachedPosterImage {
            objectName: "historyTileImage"
            anchors.fill: parent
            anchors.margins: root.live ? 8 : 0
            url: root.entry ? root.entry.posterUrl : ""
            bucket: root.entry ? root.entry.bucket : "posters"
            fit: root.live ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            placeholderIcon: root.entry ? root.entry.placeholderIcon : "movie"
        }
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: 16
        anchors.right: chevron.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Text {
            id: titleText
            objectName: "historyTileTitle"
            width: parent.width
            text: root.entry ? root.entry.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold

            HoverHandler { id: titleHover }
            AppToolTip {
                visible: titleHover.hovered && titleText.text.length > 0
                delay: 400
                text: titleText.text
            }
        }
        Text {
            objectName: "historyTileSubtitle"
            width: parent.width
            text: root.entry ? root.entry.subtitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Flow {
            width: parent.width
            spacing: 8
            topPadding: 4

            HistoryInfoPill {
                objectName: "historyWatchedPill"
                icon: "done_all"
                iconColor: "#63E6A9"
                text: "Assistido"
            }
            HistoryInfoPill {
                objectName: "historyDatePill"
                visible: root.entry ? root.entry.hasDate : false
                icon: "event_available"
                iconColor: "white"
                text: root.entry ? root.entry.dateLabel : ""
            }
            HistoryInfoPill {
                objectName: "historyRatingPill"
                visible: root.entry ? root.entry.ratingText.length > 0 : false
                icon: "star"
                iconColor: "#FFD45C"
                text: root.entry ? root.entry.ratingText : ""
            }
        }
    }

    AppIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 26
        color: Theme.textSecondary
    }
}
