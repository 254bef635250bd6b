import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The gate's card while the update check runs, and behind the required-update panel:
// a spinner (busy) or the update icon, then the title over the message.
Rectangle {
    id: card
    objectName: "versionUpdateCheckingCard"

    property string title
    property string message
    property bool busy: false

    width: 460
    height: content.implicitHeight + 2 * 28
    radius: 22
    color: Theme.panel
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 18

        Item {
            width: 42
            height: 42
            anchors.verticalCenter: parent.verticalCenter

            BusyIndicator {
                objectName: "versionUpdateSpinner"
                anchors.fill: parent
                padding: 0
                visible: card.busy
                running: visible
                Material.accent: Theme.accent
            }
            AppIcon {
                objectName: "versionUpdateIcon"
                anchors.centerIn: parent
                visible: !card.busy
                name: "system_update"
                size: 34
                color: Theme.accent
            }
        }

        Column {
            width: content.width - 42 - content.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Text {
                objectName: "versionUpdateCheckingTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.Black
            }
            Text {
                objectName: "versionUpdateCheckingMessage"
                width: parent.width
                text: card.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                lineHeight: 1.35
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
        }
    }
}
