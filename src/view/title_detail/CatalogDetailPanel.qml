import QtQuick
import QtQuick.Window
import Corvane

// The loaded title's content by type: space of 48 px plus 8 % of the window's height, the
// hero, the spinner while the page re-fetches, then the type's sections. A series lists its
// season and episode rows, then its people and similar titles; a movie (and any other type
// but a channel) lists its people and similar titles; a channel lists none.
//
// Each part sits below the one before it by a binding rather than in a Column: a Column
// places a part only at its next polish, so a part that grows in (the rows below made
// after the hero) would lie at the top, over the hero and its buttons, until then, and a
// click in that moment would land on it.
Item {
    id: root
    objectName: "detailPanel"

    property CatalogDetailViewState state
    readonly property string kind: state ? state.panelKind : "movie"

    implicitHeight: peopleSections.y + peopleSections.height

    Item {
        id: topSpace
        objectName: "detailPanelTopSpace"
        width: 1
        height: 48 + (root.Window.window ? root.Window.window.height : 0) * 0.08
    }

    CatalogDetailHero {
        id: hero
        y: topSpace.height
        width: root.width
        height: implicitHeight
        state: root.state
    }

    Item {
        id: refreshingSpace
        y: hero.y + hero.height
        width: root.width
        height: refreshing.visible ? refreshing.height + 24 : 0
        SubtleRefreshingIndicator {
            id: refreshing
            y: 16
            visible: root.state.refreshing
        }
    }

    Loader {
        id: seriesSections
        objectName: "seriesSections"
        y: refreshingSpace.y + refreshingSpace.height
        width: root.width
        active: root.kind === "series"
        visible: active
        sourceComponent: Column {
            width: root.width
            topPadding: 40
            spacing: 36
            SeasonCarousel {
                width: parent.width
                state: root.state
            }
            EpisodeCarousel {
                width: parent.width
                state: root.state
            }
        }
    }

    // Below the fold: made bit by bit after the hero, so the title and its poster come
    // first.
    Loader {
        id: peopleSections
        objectName: "peopleSections"
        y: seriesSections.y + (seriesSections.visible ? seriesSections.height : 0)
        width: root.width
        active: root.kind !== "live"
        asynchronous: true
        visible: active
        sourceComponent: Column {
            width: root.width
            topPadding: 40
            spacing: 36
            PeopleCarousel {
                width: parent.width
                state: root.state
            }
            SimilarCarousel {
                width: parent.width
                state: root.state
            }
        }
    }
}
