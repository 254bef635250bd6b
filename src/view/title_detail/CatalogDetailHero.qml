import QtQuick
import QtQuick.Layouts
import Corvane

// The hero: the poster frame on the left, on the right the type, the title, the facts,
// genres and synopsis, the play button and the choice of source. Everything it shows comes
// from the page's state (its hero values and flags); every action goes back to it.
Item {
    id: root
    objectName: "detailHero"

    property CatalogDetailViewState state
    readonly property var hero: state ? state.hero : ({})
    readonly property string contentType: hero.contentType || ""

    implicitHeight: Math.max(poster.height, info.implicitHeight)

    HeroPosterFrame {
        id: poster
        posterUrl: root.hero.posterUrl || ""
        contentType: root.contentType
        progress: root.hero.progress || 0
        watched: root.hero.watched === true
        favorite: root.state.favorite
        favoriteBusy: root.state.favoriteBusy
        watchedBusy: root.state.posterWatchedBusy
        playing: root.state.playing
        hasPlay: root.hero.posterPlay === true
        hasWatchedAction: root.hero.watchedAction === true
        watchedTip: root.hero.watchedTip || ""
        unwatchedTip: root.hero.unwatchedTip || ""
        onPlayRequested: root.state.posterPlay()
        onWatchedToggled: root.state.posterToggleWatched()
        onFavoriteToggled: root.state.posterToggleFavorite()
    }

    Column {
        id: info
        objectName: "heroInfoColumn"
        x: poster.width + 40
        width: Math.max(0, Math.min(860, root.width - x))
        // Aligned with the poster's bottom edge.
        y: Math.max(0, poster.height - implicitHeight)
        spacing: 14

        Text {
            objectName: "heroTypeLabel"
            text: root.hero.typeLabel || ""
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Black
            font.letterSpacing: 2.2
        }
        Text {
            objectName: "detailTitle"
            width: parent.width
            text: root.hero.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 46
            font.weight: Font.Black
        }
        Text {
            objectName: "heroOriginalTitle"
            width: parent.width
            visible: text.length > 0
            text: root.hero.originalTitle || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }
        Flow {
            objectName: "heroPills"
            width: parent.width
            visible: (root.hero.pills || []).length > 0
            spacing: 8
            Repeater {
                model: root.hero.pills || []
                MetaPill {
                    required property var modelData
                    value: modelData.value
                    label: modelData.label
                    iconName: modelData.icon
                    highlighted: modelData.highlighted
                }
            }
        }
        Text {
            objectName: "heroGenres"
            width: parent.width
            visible: text.length > 0
            text: root.hero.genres || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            opacity: 0.86
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "heroOverview"
            width: parent.width
            visible: text.length > 0
            text: root.hero.overview || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            color: Theme.textSecondary
            lineHeight: 1.2
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        SeriesSourceAvailability {
            width: parent.width
            visible: tiles.length > 0
            tiles: root.hero.seriesTiles || []
            onLabelSelected: label => root.state.selectSourceLabel(label)
        }
        AppButton {
            objectName: "detailPlayButton"
            text: root.hero.playLabel || ""
            iconName: "play_arrow"
            enabled: root.hero.canPlay === true
            onClicked: root.state.posterPlay()
        }
        MovieSourceSelector {
            width: parent.width
            visible: tiles.length > 0
            tiles: root.hero.movieTiles || []
            onSourceSelected: source => root.state.selectMovieSource(source)
        }
    }
}
