import QtQuick
import QtQuick.Controls
import Corvane

// A labelled single-line field with a leading icon and an optional item at its end.
Column {
    id: root

    property string label
    property string icon
    property alias field: input
    property alias text: input.text
    default property alias trailing: trailingSlot.data

    signal edited(string text)
    signal accepted()

    spacing: 6

    Text {
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }

    AppTextField {
        id: input
        width: root.width
        leftPadding: 44
        rightPadding: trailingSlot.children.length > 0 ? 48 : 16
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        AppIcon {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 20
            color: input.activeFocus ? Theme.accent : Theme.textSecondary
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
