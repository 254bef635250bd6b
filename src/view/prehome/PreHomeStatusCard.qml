import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// A small status card on glass: a tone-coloured badge (spinner or warning), the title,
// the message and, when given, the actions stretched one under the other.
DemoGlassPanel {
    id: root

    property string title
    property string message
    property string tone: "loading"  // "loading" or "error"
    default property alias actions: actionColumn.data

    readonly property color toneColor: tone === "error" ? "#FF475B" : "#9DB7FF"
    readonly property bool hasActions: actionColumn.children.length > 0

    radius: 22
    horizontalPadding: 28
    verticalPadding: 24
    // The card's own area, inside the panel's padding.
    width: 420 + leftPadding + rightPadding
    height: (hasActions ? 206 : 118) + topPadding + bottomPadding

    content: Item {
        height: parent ? parent.height : 0

        Row {
            id: header
            width: parent.width
            spacing: 16

            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: Qt.rgba(root.toneColor.r, root.toneColor.g, root.toneColor.b, 0.16)

                BusyIndicator {
                    objectName: "statusSpinner"
                    anchors.centerIn: parent
                    visible: root.tone === "loading"
                    running: visible
                    width: 22
                    height: 22
                    padding: 0
                    Material.accent: root.toneColor
                }
                AppIcon {
                    objectName: "statusWarning"
                    anchors.centerIn: parent
                    visible: root.tone === "error"
                    name: "warning"
                    size: 26
                    color: root.toneColor
                }
            }

            Text {
                objectName: "statusTitle"
                width: header.width - 44 - header.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Black
            }
        }

        Text {
            objectName: "statusMessage"
            anchors.top: header.bottom
            anchors.topMargin: 14
            anchors.bottom: actionColumn.top
            anchors.bottomMargin: root.hasActions ? 16 : 0
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: 3
            lineHeight: 1.38
            verticalAlignment: Text.AlignTop
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        ColumnLayout {
            id: actionColumn
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.hasActions ? implicitHeight : 0
            spacing: 8
        }
    }
}
