import QtQuick
import Corvane

// The watched-history import: its state in one line and the button that runs it.
TraktTilePanel {
    id: root

    property var viewState

    icon: root.viewState.importDone ? "done_all" : "download"
    iconColor: root.viewState.importDone ? "#63E6A9" : "#FF475B"
    title: "Historico assistido"
    text: root.viewState.importStatusLine
    textObjectName: "traktImportStatusLine"

    AppActionButton {
        objectName: "traktImportButton"
        text: root.viewState.hasImportJob ? "Importar novamente" : "Importar do Trakt"
        iconName: "download_done"
        busy: root.viewState.importing
        enabled: !root.viewState.importing
        onClicked: root.viewState.importWatched()
    }
}
