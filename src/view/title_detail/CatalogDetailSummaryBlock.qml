import QtQuick
import QtQuick.Controls
import Corvane

// The loaded title's first block: its title, what "Assistir" plays, and the play,
// favourite and watched controls. Each control forwards to the page's state, which
// disables it while its gateway change runs.
Column {
    id: root
    objectName: "detailSummaryBlock"

    property CatalogDetailViewState state

    spacing: 18

    Text {
        objectName: "detailTitle"
        width: parent.width
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.state.title
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 44
        font.weight: Font.Black
    }

    Text {
        objectName: "detailPreferredSource"
        width: parent.width
        visible: text.length > 0
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.state.preferredSourceTitle
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    Row {
        spacing: 12

        AppButton {
            objectName: "detailPlayButton"
            text: "Assistir"
            iconName: "play_arrow"
            enabled: root.state.hasSources
            onClicked: root.state.playPreferred()
        }

        AppButton {
            objectName: "detailFavoriteButton"
            text: root.state.favorite ? "Favorito" : "Favoritar"
            iconName: root.state.favorite ? "star" : "star_border"
            fillColor: Qt.rgba(1, 1, 1, 0.14)
            textColor: root.state.favorite ? "#FFC857" : Theme.textPrimary
            enabled: !root.state.favoriteBusy
            onClicked: root.state.setFavorite(!root.state.favorite)
        }

        AppButton {
            objectName: "detailWatchedButton"
            visible: root.state.contentType !== "live"
            text: root.state.watched ? "Assistido" : "Marcar como assistido"
            iconName: root.state.watched ? "check_circle" : "radio_button_unchecked"
            fillColor: Qt.rgba(1, 1, 1, 0.14)
            textColor: root.state.watched ? "#63E6A9" : Theme.textPrimary
            enabled: !root.state.watchedBusy && root.state.hasSources
            onClicked: root.state.setWatched(!root.state.watched)
        }
    }

    AppFeedbackMessage {
        objectName: "detailActionError"
        maximumWidth: Math.min(parent.width, 560)
        visible: root.state.actionError.length > 0
        text: root.state.actionError
        kind: AppFeedbackKind.Error
    }
}
