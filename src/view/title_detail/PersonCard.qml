import QtQuick
import Corvane

// One person of the title: the picture, the name and the role line. Only a person with a
// TMDB id reacts to a tap, which opens the person page.
Item {
    id: root
    objectName: "personCard"

    // {name, roleLine, profileUrl, tappable}
    property var card: ({})
    signal tapped()

    readonly property bool tappable: card.tappable === true

    width: 150
    height: 260

    MouseArea {
        objectName: "personCardTapArea"
        anchors.fill: parent
        enabled: root.tappable
        visible: root.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    Rectangle {
        id: picture
        width: parent.width
        height: Math.max(0, parent.height - texts.height - 10)
        radius: 14
        color: Theme.panel
        clip: true

        CachedPosterImage {
            objectName: "personCardPicture"
            anchors.fill: parent
            url: root.card.profileUrl || ""
            bucket: "profiles"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "person"
        }
    }

    Column {
        id: texts
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 2
        Text {
            objectName: "personCardName"
            width: parent.width
            text: root.card.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "personCardRole"
            width: parent.width
            text: root.card.roleLine || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
