import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// Waiting: a small spinner with a line of grey text under it, centred.
Item {
    id: root

    property string text
    property bool fillsScrollView: false

    readonly property color secondaryTextColor: "#B3B6C2"

    implicitWidth: column.implicitWidth
    implicitHeight: scrollFill.height

    StateScrollFill {
        id: scrollFill
        target: root
        enabled: root.fillsScrollView
        contentHeight: column.implicitHeight
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 14

        BusyIndicator {
            id: spinner
            objectName: "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            width: 28
            height: 28
            padding: 0
            Material.accent: "#FF475B"
        }

        Text {
            objectName: "loadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.secondaryTextColor
            text: root.text
        }
    }
}
