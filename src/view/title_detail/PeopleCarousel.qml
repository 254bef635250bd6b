import QtQuick
import Corvane

// The title's cast, directors and creators; eight placeholders and a note while there
// are none.
HorizontalSection {
    id: root
    objectName: "peopleCarousel"

    property CatalogDetailViewState state
    readonly property var cards: state ? state.peopleCards : []
    readonly property bool placeholders: cards.length === 0

    title: "Elenco e equipe tecnica"
    emptyText: "Metadados de elenco ainda nao disponiveis."
    note: placeholders
    count: placeholders ? 8 : cards.length
    delegate: placeholders ? skeleton : personCard

    Component {
        id: personCard
        PersonCard {
            required property int index
            card: root.cards[index] || ({})
            onTapped: root.state.openPerson(index)
        }
    }
    Component {
        id: skeleton
        PersonSkeletonCard {}
    }
}
