import QtQuick
import QtQuick.Controls
import Corvane

// The loaded page of the reconciliation list: its range and paging, one row per entry,
// and the send of the page's reliable entries.
Rectangle {
    id: root

    property var viewState

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.045)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(titles.implicitHeight, paging.height)
            Column {
                id: titles
                anchors.left: parent.left
                anchors.right: paging.left
                anchors.rightMargin: 16
                spacing: 2
                Text {
                    text: "Revisar envio ao Trakt"
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Nada sera enviado sem sua confirmacao linha a linha ou por pagina visivel."
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
            Row {
                id: paging
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    objectName: "traktRangeText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewState.rangeText
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                AppCircleButton {
                    objectName: "traktPreviousPage"
                    label: "Pagina anterior"
                    iconName: "chevron_left"
                    actionable: root.viewState.previousEnabled
                    onClicked: root.viewState.previousPage()
                }
                AppCircleButton {
                    objectName: "traktNextPage"
                    label: "Proxima pagina"
                    iconName: "chevron_right"
                    actionable: root.viewState.nextEnabled
                    onClicked: root.viewState.nextPage()
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.10)
        }

        Repeater {
            model: root.viewState.rows
            delegate: TraktReconciliationRow {
                objectName: "traktReconciliationRow"
                width: column.width
                row: modelData
                onSend: (id) => root.viewState.sendItem(id)
                onIgnore: (id) => root.viewState.ignoreItem(id)
            }
        }

        Item {
            width: parent.width
            height: sendPage.implicitHeight
            AppActionButton {
                id: sendPage
                objectName: "traktSendPageButton"
                anchors.right: parent.right
                outlined: true
                text: "Enviar confiaveis desta pagina"
                iconName: "upload"
                busy: root.viewState.sendingPage
                enabled: root.viewState.sendPageEnabled
                onClicked: root.viewState.sendPage()
            }
        }
    }
}
