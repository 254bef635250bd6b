import QtQuick
import Corvane

// The playback readings: the screen's own, then, under "Diagnostico Cast", the receiver's.
PlayerPanelSection {
    id: panel
    objectName: "playerDiagnosticsPanel"

    property PlayerPanelContent content
    readonly property var lines: content ? content.diagnosticLines : []
    readonly property int groupStart: content ? content.castGroupStart : 0

    title: "Diagnostico"
    closable: true
    onClose: if (panel.content) panel.content.closePanel()

    // Delegates by position, so a new reading updates the lines in place.
    Repeater {
        model: Math.min(panel.lines.length, panel.groupStart)
        PlayerDiagnosticLine {
            required property int index
            objectName: "playerDiagnosticLine"
            width: parent ? parent.width : 0
            label: panel.lines[index] ? panel.lines[index].label : ""
            value: panel.lines[index] ? panel.lines[index].value : ""
        }
    }
    PlayerDiagnosticDivider {
        width: parent ? parent.width : 0
    }
    PlayerDiagnosticGroupTitle {
        objectName: "playerDiagnosticGroupTitle"
        title: "Diagnostico Cast"
    }
    Repeater {
        model: Math.max(0, panel.lines.length - panel.groupStart)
        PlayerDiagnosticLine {
            required property int index
            readonly property var line: panel.lines[panel.groupStart + index]
            objectName: "playerDiagnosticLine"
            width: parent ? parent.width : 0
            label: line ? line.label : ""
            value: line ? line.value : ""
        }
    }
}
