import QtQuick
import Corvane

// Emptiness: a tile with the icon, a headline and an explanation, centred, no wider than
// 460 px and shrunk as a whole when the space is smaller.
Item {
    id: root

    property string title
    property string message
    property string icon: "inbox"
    property bool fillsScrollView: false

    readonly property color panelColor: "#20242E"
    readonly property color secondaryTextColor: "#B3B6C2"
    readonly property real maxColumnWidth: 460
    readonly property real edgePadding: 24
    readonly property real contentScale: column.scale

    implicitWidth: column.width + 2 * edgePadding
    implicitHeight: scrollFill.height

    StateScrollFill {
        id: scrollFill
        target: root
        enabled: root.fillsScrollView
        contentHeight: column.height + 2 * root.edgePadding
    }

    Column {
        id: column
        objectName: "emptyStateColumn"
        anchors.centerIn: parent
        width: Math.min(root.maxColumnWidth,
                        Math.max(tile.width, titleText.implicitWidth, messageText.implicitWidth))
        spacing: 0
        scale: {
            const w = Math.max(0, root.width - 2 * root.edgePadding)
            const h = Math.max(0, root.height - 2 * root.edgePadding)
            if (width <= 0 || height <= 0)
                return 1
            return Math.min(1, w / width, h / height)
        }

        Rectangle {
            id: tile
            objectName: "emptyStateTile"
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
                color: "white"
                text: root.icon
            }
        }

        Item { width: 1; height: 18 }

        Text {
            id: titleText
            objectName: "emptyStateTitle"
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
            objectName: "emptyStateMessage"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.secondaryTextColor
            text: root.message
        }
    }
}
