import QtQuick
import QtQuick.Controls
import Corvane

// The dark card of the end-of-playback prompts: a badge, a heading over a countdown line,
// the card's buttons, one line of title and a countdown bar.
Rectangle {
    id: card

    property string badgeIcon
    property color badgeColor: Theme.accent
    property string heading
    property string countdownText
    property string line
    property real fraction: 0
    // Where the card's buttons send the keys first: the player's shortcuts.
    property Item shortcuts: null
    default property alias buttons: buttonRow.data

    height: column.implicitHeight + 32
    radius: 12
    color: Qt.rgba(0x16 / 255, 0x19 / 255, 0x21 / 255, 0.94)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 10

        Row {
            width: parent.width
            spacing: 12

            Rectangle {
                width: 36
                height: 36
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(card.badgeColor.r, card.badgeColor.g, card.badgeColor.b, 0.16)
                AppIcon {
                    anchors.centerIn: parent
                    name: card.badgeIcon
                    size: 22
                    color: card.badgeColor
                }
            }
            Column {
                width: parent.width - 36 - buttonRow.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.heading
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: 900
                }
                Text {
                    objectName: "promptCountdown"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.countdownText
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            Row {
                id: buttonRow
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            objectName: "promptLine"
            width: parent.width
            textFormat: Text.PlainText
            text: card.line
            color: Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Rectangle {
            width: parent.width
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.14)
            Rectangle {
                objectName: "promptBar"
                width: parent.width * Math.max(0, Math.min(1, card.fraction))
                height: parent.height
                radius: parent.radius
                color: card.badgeColor
            }
        }
    }
}
