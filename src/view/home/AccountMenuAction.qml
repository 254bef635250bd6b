import QtQuick
import Corvane

// One action row of the account menu: icon, 10 px, label; a rounded highlight on hover.
Item {
    id: action

    property string icon
    property string label
    property bool danger: false
    signal tapped()

    readonly property color tone: danger ? Theme.accent : "#F8F8FB"
    readonly property bool hovered: mouse.containsMouse

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 20
    height: 38

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: mouse.pressed ? Qt.rgba(1, 1, 1, 0.12)
                             : mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
    }
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AppIcon {
            name: action.icon
            size: 20
            color: action.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "accountMenuActionLabel"
            text: action.label
            textFormat: Text.PlainText
            color: action.tone
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: action.tapped()
    }
}
