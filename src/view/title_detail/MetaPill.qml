import QtQuick
import Corvane

// One fact of the hero: an icon (gold when highlighted) and the value; the label shows as
// a tooltip.
Rectangle {
    id: root
    objectName: "metaPill"

    property string value
    property string label
    property string iconName
    property bool highlighted

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    HoverHandler { id: hover }
    HoverToolTip {
        shown: hover.hovered
        text: root.label
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 16
            color: root.highlighted ? "#FFC857" : Theme.textSecondary
        }
        Text {
            objectName: "metaPillValue"
            anchors.verticalCenter: parent.verticalCenter
            text: root.value
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
