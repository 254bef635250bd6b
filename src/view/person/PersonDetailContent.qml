import QtQuick
import QtQuick.Controls
import Corvane

// The loaded person page: the backdrop, then a column that always scrolls with the hero
// and the two credit sections, and the way out fixed at the top left.
Item {
    id: root
    objectName: "personDetailContent"

    property PersonDetailViewState state

    PersonBackdrop {
        anchors.fill: parent
        url: root.state.pictureUrl
    }

    Flickable {
        id: scroller
        objectName: "personScroll"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Always scrollable, even when the column fits.
        contentHeight: Math.max(height + 1, column.height + 96)
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 56
            y: 96
            width: Math.max(0, scroller.width - 112)
            spacing: 40

            PersonHero {
                width: parent.width
                height: implicitHeight
                state: root.state
            }

            PersonCreditsSection {
                objectName: "localCreditsSection"
                width: parent.width
                height: implicitHeight
                title: "Na sua biblioteca"
                subtitle: "Filmes e series desta pessoa no seu catalogo"
                emptyText: "Nenhuma participacao encontrada na biblioteca."
                count: root.state.localCredits.length
                delegate: LocalCreditCard {
                    required property int index
                    card: root.state.localCredits[index] || ({})
                    onTapped: root.state.openCredit(index)
                }
            }

            PersonCreditsSection {
                objectName: "tmdbCreditsSection"
                width: parent.width
                height: implicitHeight
                title: "Filmografia TMDb"
                subtitle: "Participacoes conhecidas, mesmo fora da biblioteca"
                emptyText: root.state.tmdbEmptyText
                count: root.state.tmdbCredits.length
                delegate: TmdbCreditCard {
                    required property int index
                    card: root.state.tmdbCredits[index] || ({})
                }
            }

            Item { width: 1; height: 24 }
        }
    }

    FloatingBackButton {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        onBack: root.state.back()
        onHome: root.state.goHome()
    }
}
