import QtQuick
import QtQuick.Window
import Corvane

// The loaded title's content by type: space of 48 px plus 8 % of the window's height, the
// hero, the spinner while the page re-fetches, then the type's sections. A series lists its
// season and episode rows, then its people and similar titles; a movie (and any other type
// but a channel) lists its people and similar titles; a channel lists none.
Column {
    id: root
    objectName: "detailPanel"

    property CatalogDetailViewState state
    readonly property string kind: state ? state.panelKind : "movie"

    spacing: 0

    Item {
        objectName: "detailPanelTopSpace"
        width: 1
        height: 48 + (root.Window.window ? root.Window.window.height : 0) * 0.08
    }

    CatalogDetailHero {
        width: root.width
        height: implicitHeight
        state: root.state
    }

    Item {
        width: root.width
        height: refreshing.visible ? refreshing.height + 24 : 0
        SubtleRefreshingIndicator {
            id: refreshing
            y: 16
            visible: root.state.refreshing
        }
    }

    Loader {
        objectName: "seriesSections"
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
        objectName: "peopleSections"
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
