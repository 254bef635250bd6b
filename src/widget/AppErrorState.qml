import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// A failure with a retry: like the empty state but with the icon in red and a "Tentar
// novamente" button under the message. It does not shrink unless shrinkToFit is on: then,
// like the empty state, it is scaled down as a whole so it stays whole in a small panel.
Item {
    id: root

    property string title: "Algo deu errado"
    property string message
    property string icon: "error_outline"
    property bool fillsScrollView: false
    property bool shrinkToFit: false

    signal retry()

    readonly property color panelColor: "#20242E"
    readonly property color secondaryTextColor: "#B3B6C2"
    readonly property color accentColor: "#FF475B"
    readonly property real maxColumnWidth: 460
    readonly property real edgePadding: 24

    readonly property real naturalWidth: Math.min(maxColumnWidth,
        Math.max(tile.width, retryButton.implicitWidth, titleText.implicitWidth, messageText.implicitWidth))

    implicitWidth: naturalWidth + 2 * edgePadding
    implicitHeight: scrollFill.height

    StateScrollFill {
        id: scrollFill
        target: root
        enabled: root.fillsScrollView
        contentHeight: column.height + 2 * root.edgePadding
    }

    Column {
        id: column
        objectName: "errorStateColumn"
        anchors.centerIn: parent
        width: root.shrinkToFit ? root.naturalWidth
                                : Math.min(root.naturalWidth, Math.max(0, root.width - 2 * root.edgePadding))
        scale: {
            if (!root.shrinkToFit || width <= 0 || height <= 0)
                return 1
            const w = Math.max(0, root.width - 2 * root.edgePadding)
            const h = Math.max(0, root.height - 2 * root.edgePadding)
            return Math.min(1, w / width, h / height)
        }

        Rectangle {
            id: tile
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 18
            color: root.panelColor

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                font.family: "Material Icons"
                font.pixelSize: 34
                color: root.accentColor
                text: root.icon
            }
        }

        Item { width: 1; height: 18 }

        Text {
            id: titleText
            objectName: "errorStateTitle"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.Black
            color: "white"
            text: root.title
        }

        Item { width: 1; height: 8 }

        Text {
            id: messageText
            objectName: "errorStateMessage"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.secondaryTextColor
            text: root.message
        }

        Item { width: 1; height: 20 }

        Button {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            Material.accent: root.accentColor
            Material.foreground: "white"
            text: "Tentar novamente"
            contentItem: Row {
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "Material Icons"
                    font.pixelSize: 18
                    color: "white"
                    text: "refresh"
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: "white"
                    text: retryButton.text
                }
            }
            onClicked: root.retry()
        }
    }
}
