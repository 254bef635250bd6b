import QtQuick
import QtQuick.Controls
import Corvane

// One trending title over its backdrop (else its poster): the period, the title, the facts
// and a button. A click anywhere opens the title.
Item {
    id: slide
    objectName: "trendingSlide"

    property var entry
    signal opened()

    readonly property bool series: entry && entry.contentType === "series"
    readonly property string titleText: entry ? (entry.title.length > 0 ? entry.title : entry.catalogTitle) : ""
    readonly property string pictureUrl: !entry ? ""
        : entry.backdropUrl ? entry.backdropUrl
        : entry.posterUrl ? entry.posterUrl : ""

    clip: true

    CachedPosterImage {
        objectName: "trendingPicture"
        anchors.fill: parent
        url: slide.pictureUrl
        bucket: "backdrops"
        fit: Image.PreserveAspectCrop
        placeholderIcon: "movie"
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.35) }
            GradientStop { position: 0.45; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.15) }
            GradientStop { position: 0.8; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.78) }
            GradientStop { position: 1.0; color: Theme.pageBackground }
        }
    }

    MouseArea {
        objectName: "trendingSlideArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: slide.opened()
    }

    Column {
        x: 48
        width: Math.min(760, parent.width - 96)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 64
        spacing: 12

        Text {
            objectName: "trendingLabel"
            text: slide.entry ? slide.entry.periodLabel.toUpperCase() : ""
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
            font.letterSpacing: 1.6
        }
        Text {
            objectName: "trendingTitle"
            width: parent.width
            text: slide.titleText
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 46
            font.weight: Font.Black
        }
        Row {
            objectName: "trendingFacts"
            spacing: 10
            Text {
                objectName: "trendingYear"
                visible: text.length > 0
                text: slide.entry && slide.entry.releaseYear ? String(slide.entry.releaseYear) : ""
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            Text {
                objectName: "trendingKind"
                text: slide.series ? "Serie" : "Filme"
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            Row {
                objectName: "trendingRating"
                visible: slide.entry && slide.entry.rating !== null && slide.entry.rating !== undefined
                spacing: 4
                Text {
                    text: "TMDb"
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
                AppIcon {
                    name: "star"
                    size: 16
                    color: "#FFC857"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "trendingRatingText"
                    text: parent.visible ? Number(slide.entry.rating).toFixed(1) : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
        Item { width: 1; height: 4 }
        AppButton {
            objectName: "trendingButton"
            text: slide.series ? "Ver serie" : "Ver filme"
            iconName: "play_arrow"
            onClicked: slide.opened()
        }
    }
}
