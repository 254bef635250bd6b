import QtQuick
import QtQuick.Controls
import Corvane

// Over the video when the stream cannot be opened or played: what happened, and the way out.
Rectangle {
    id: card

    property string message
    signal back()

    width: Math.min(420, (parent ? parent.width : 420) - 48)
    height: column.implicitHeight + 2 * padding
    readonly property int padding: 22

    radius: 8
    color: Qt.rgba(0, 0, 0, 0.76)
    border.width: 1
    border.color: Qt.rgba(1.0, 0x47 / 255, 0x5B / 255, 0.38)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: card.padding
        spacing: 0

        AppIcon {
            objectName: "playerErrorIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "signal_wifi_connected_no_internet_4"
            size: 34
            color: Theme.accent
        }
        Item { width: 1; height: 14 }
        Text {
            objectName: "playerErrorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "Nao foi possivel reproduzir"
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Black
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "playerErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: card.message
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 16 }
        AppButton {
            objectName: "playerErrorBack"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "arrow_back"
            text: "Voltar"
            font.capitalization: Font.MixedCase
            onClicked: card.back()
        }
    }
}
