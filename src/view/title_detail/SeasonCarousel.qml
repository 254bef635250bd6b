import QtQuick
import Corvane

// The seasons of a series; the row is the page's season row, so the page can scroll it.
HorizontalSection {
    id: root
    objectName: "seasonCarousel"

    property CatalogDetailViewState state
    readonly property var cards: state ? state.seasonCards : []

    title: "Temporadas"
    emptyText: "Temporadas ainda nao enriquecidas."
    note: false
    count: cards.length
    delegate: SeasonPosterCard {
        required property int index
        card: root.cards[index] || ({})
        busy: root.state.busySeasons.indexOf(card.seasonNumber) >= 0
        onTapped: root.state.scrollEpisodesToSeason(card.seasonNumber)
        onWatchedToggled: root.state.toggleSeasonWatched(card.seasonNumber)
    }

    Component.onCompleted: if (state) state.seasonRow = list
    Component.onDestruction: if (state && state.seasonRow === list) state.seasonRow = null
}
