import QtQuick
import Corvane

// Titles like this one; eight placeholders and a note while there are none.
HorizontalSection {
    id: root
    objectName: "similarCarousel"

    property CatalogDetailViewState state
    readonly property var cards: state ? state.similarCards : []
    readonly property bool placeholders: cards.length === 0

    title: "Titulos semelhantes"
    emptyText: "Sem semelhantes suficientes no catalogo local ainda."
    note: placeholders
    count: placeholders ? 8 : cards.length
    delegate: placeholders ? skeleton : similarCard

    Component {
        id: similarCard
        SimilarTitleCard {
            required property int index
            card: root.cards[index] || ({})
            onTapped: root.state.openSimilar(index)
        }
    }
    Component {
        id: skeleton
        PosterSkeletonCard {}
    }
}
