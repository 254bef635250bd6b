import QtQuick
import Corvane

// One local entry beside the Trakt title proposed for it, with its confidence and the
// row's "Enviar" and "Ignorar".
Item {
    id: root

    property var row
    signal send(var id)
    signal ignore(var id)

    implicitHeight: Math.max(local.implicitHeight, candidate.implicitHeight, actions.implicitHeight) + 24

    readonly property real actionsWidth: 132
    readonly property real sideWidth: (width - actionsWidth - 2 * 20) / 2

    TraktReconciliationSide {
        id: local
        y: 12
        width: root.sideWidth
        label: "Corvane"
        title: root.row.localTitle
        details: root.row.localDetails
    }
    TraktReconciliationSide {
        id: candidate
        y: 12
        x: root.sideWidth + 20
        width: root.sideWidth
        label: "Candidato Trakt"
        title: root.row.candidateTitle
        details: root.row.candidateDetails
    }
    Column {
        id: actions
        y: 12
        anchors.right: parent.right
        width: root.actionsWidth
        spacing: 8
        TraktConfidenceBadge {
            high: root.row.confidenceHigh
        }
        AppActionButton {
            objectName: "traktRowSend"
            width: parent.width
            text: root.row.busy ? "" : "Enviar"
            busy: root.row.busy
            enabled: root.row.sendEnabled
            onClicked: root.send(root.row.id)
        }
        AppActionButton {
            objectName: "traktRowIgnore"
            width: parent.width
            outlined: true
            text: "Ignorar"
            enabled: root.row.ignoreEnabled
            onClicked: root.ignore(root.row.id)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.06)
    }
}
