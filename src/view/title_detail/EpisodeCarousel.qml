import QtQuick
import Corvane

// The episodes of the selected list; the row is the page's episode row.
HorizontalSection {
    id: root
    objectName: "episodeCarousel"

    property CatalogDetailViewState state
    readonly property var cards: state ? state.episodeCards : []

    title: "Episodios"
    count: cards.length
    delegate: SourcePosterCard {
        required property int index
        card: root.cards[index] || ({})
        busy: root.state.busyEpisodes.indexOf(card.id) >= 0
        onTapped: root.state.playEpisode(card.source)
        onWatchedToggled: root.state.toggleEpisodeWatched(card.source)
    }

    Component.onCompleted: if (state) state.episodeRow = list
    Component.onDestruction: if (state && state.episodeRow === list) state.episodeRow = null
}
