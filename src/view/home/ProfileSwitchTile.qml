import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// One profile of the account menu: avatar, 12 px, name, and a spinner while its switch
// runs. The selected profile's tile is drawn light and takes no taps; so is a switching one.
Rectangle {
    id: tile

    property var profile
    readonly property bool selected: profile ? profile.selected === true : false
    property bool switching: false
    readonly property bool tappable: !selected && !switching
    signal tapped()

    width: parent ? parent.width : 200
    height: 42
    radius: 6
    color: selected ? Qt.rgba(1, 1, 1, 0.9)
                    : mouse.containsMouse && tappable ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
    Behavior on color { ColorAnimation { duration: 140 } }

    ProfileAvatar {
        id: picture
        objectName: "profileTileAvatar"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        color: "#56C7DF"
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.18)
        url: tile.profile ? tile.profile.avatarUrl : ""
        fallbackIcon: "face"
        iconSize: 21
    }
    Text {
        objectName: "profileTileName"
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: spinner.visible ? spinner.left : parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: tile.profile ? tile.profile.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: tile.selected ? "#11141B" : "#F8F8FB"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.Black
    }
    BusyIndicator {
        id: spinner
        objectName: "profileTileSpinner"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        padding: 0
        visible: tile.switching
        running: tile.switching
        Material.accent: tile.selected ? "#11141B" : Theme.accent
    }
    MouseArea {
        id: mouse
        objectName: "profileTileMouse"
        anchors.fill: parent
        hoverEnabled: true
        enabled: tile.tappable
        cursorShape: tile.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.tapped()
    }
}
