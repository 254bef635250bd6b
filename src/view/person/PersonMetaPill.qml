import QtQuick
import Corvane

// One fact of the person: its icon in grey and its value, on a translucent dark chip; the
// label shows as tooltip.
Rectangle {
    id: root
    objectName: "personMetaPill"

    property string iconName
    property string value
    property string label

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.38)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    HoverHandler { id: hover }
    AppToolTip {
        visible: hover.hovered
        delay: 400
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
            color: Theme.textSecondary
        }
        Text {
            objectName: "personMetaPillValue"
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
