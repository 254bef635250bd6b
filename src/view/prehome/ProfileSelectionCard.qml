import QtQuick
import Corvane

// One viewer profile: its picture (or a person icon) and its name. Click, Enter or Space
// runs onTap, except while busy.
FocusScope {
    id: card

    property string name
    property string avatarUrl
    property bool busy: false
    property var onTap: null

    function activate() {
        if (!card.busy && typeof card.onTap === "function")
            card.onTap()
    }

    width: 150
    height: column.implicitHeight + 16
    activeFocusOnTab: true

    Keys.onReturnPressed: card.activate()
    Keys.onEnterPressed: card.activate()
    Keys.onSpacePressed: card.activate()

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: mouse.containsMouse && !card.busy ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        border.width: card.activeFocus ? 2 : 0
        border.color: Theme.accent
    }

    Column {
        id: column
        y: 8
        width: parent.width
        spacing: 12

        Rectangle {
            objectName: "profileTile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 132
            height: 132
            radius: 18
            color: "#151820"
            clip: true

            CachedPosterImage {
                id: avatar
                objectName: "profileAvatar"
                anchors.fill: parent
                visible: card.avatarUrl.length > 0 && phase !== "failed"
                url: card.avatarUrl
                bucket: "profiles"
                placeholderIcon: "person"
            }
            AppIcon {
                objectName: "profilePersonIcon"
                anchors.centerIn: parent
                visible: card.avatarUrl.length === 0
                name: "person"
                size: 54
                color: Theme.textSecondary
            }
        }

        Text {
            objectName: "profileName"
            width: parent.width
            text: card.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            color: card.busy ? Theme.textSecondary : Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.bold: true
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: card.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            card.forceActiveFocus()
            card.activate()
        }
    }
}
