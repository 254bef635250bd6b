import QtQuick
import Corvane

// The job's status: a box tinted red (failed), green (finished) or blue (running), with an
// icon and title, then one row per fact that applies.
Rectangle {
    id: root
    objectName: "importStatusCard"

    property var job
    property bool showFinishTime

    readonly property color tone: ImportPresentation.tone(job)
    readonly property var rows: ImportPresentation.statusRows(job, showFinishTime)

    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

    Column {
        id: content
        x: 18
        y: 16
        width: root.width - 36
        spacing: 10
        Row {
            spacing: 10
            AppIcon {
                objectName: "importStatusCardIcon"
                name: ImportPresentation.cardIcon(root.job)
                size: 22
                color: root.tone
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "importStatusCardTitle"
                text: ImportPresentation.cardTitle(root.job)
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Repeater {
            model: root.rows
            ImportStatusRow {
                width: content.width
                label: modelData.label
                value: modelData.value
            }
        }
    }
}
