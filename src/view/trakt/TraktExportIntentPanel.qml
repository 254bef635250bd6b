import QtQuick
import Corvane

// What the export to Trakt would review, and the button that opens the review.
TraktTilePanel {
    id: root

    property var viewState

    icon: "upload"
    title: "Exportar historico ao Trakt"
    text: root.viewState.exportText
    textObjectName: "traktExportText"

    AppActionButton {
        objectName: "traktReviewButton"
        outlined: true
        text: root.viewState.reconciliationOpen ? "Revisao aberta" : "Revisar diferenca"
        iconName: "table_rows"
        busy: root.viewState.reconciliationLoading
        enabled: root.viewState.reviewButtonEnabled
        onClicked: root.viewState.openReconciliation()
    }
}
