import QtQuick
import Corvane

// The selected profile: its avatar and its name (or the account's login).
Item {
    id: pill
    objectName: "popularProfilePill"

    property string label
    property string avatarUrl

    implicitWidth: row.implicitWidth + 10
    implicitHeight: 38

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        PopularProfileAvatar {
            anchors.verticalCenter: parent.verticalCenter
            url: pill.avatarUrl
        }
        Text {
            objectName: "popularProfileLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            width: Math.min(implicitWidth, 220)
        }
    }
}
