import QtQuick
import QtQuick.Layouts
import Corvane

// After a failed import: what happened and a way to try again.
Rectangle {
    id: box
    objectName: "retryImportBox"

    property bool retryEnabled: true
    signal retry()

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: Qt.rgba(1, 0.28, 0.36, 0.12)
    border.color: Qt.rgba(1, 0.28, 0.36, 0.4)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Text {
            Layout.fillWidth: true
            text: "Nao conseguimos concluir desta vez."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "A lista foi reconhecida, mas o servidor interrompeu a importacao. Isso pode ser temporario; tentar novamente costuma resolver."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        AppButton {
            objectName: "retryImportButton"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: "Tentar novamente"
            enabled: box.retryEnabled
            onClicked: box.retry()
        }
    }
}
