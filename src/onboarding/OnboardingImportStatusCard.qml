import QtQuick
import QtQuick.Layouts
import Corvane

// The import job as the gateway reports it: the controller's feedback as the title, then
// label and value lines.
Rectangle {
    id: card
    objectName: "importStatusCard"

    property string title
    property var lines: []
    property bool failed: false

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: failed ? Theme.accent : "#9DB7FF"

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Text {
            objectName: "importStatusTitle"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Repeater {
            model: card.lines
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.preferredWidth: 130
                    text: modelData.label
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    objectName: "importLine_" + modelData.label
                    Layout.fillWidth: true
                    text: modelData.value
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }
}
