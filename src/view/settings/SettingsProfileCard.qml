import QtQuick
import QtQuick.Controls
import Corvane

// One profile, 230 px wide: avatar, name, "Perfil atual" or "Selecionar perfil", edit and
// delete; the current one tinted and bordered in the accent colour with a check mark. A
// tap selects it, except the current one and while a profile action runs.
Rectangle {
    id: root

    // {id, name, avatarUrl, current}
    property var profile
    property bool busy: false
    readonly property bool current: profile ? profile.current : false

    signal select()
    signal edit()
    signal remove()

    width: 230
    height: 84
    radius: 18
    color: current ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.14)
         : tapArea.containsMouse && !busy ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: current ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)

    MouseArea {
        id: tapArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.current || root.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: if (!root.current && !root.busy) root.select()
    }

    SettingsAvatarCircle {
        id: avatar
        objectName: "settingsProfileAvatar"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        url: root.profile ? root.profile.avatarUrl : ""
        icon: "person"
        failureIcon: false
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: actions.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "settingsProfileName"
            width: parent.width
            text: root.profile ? root.profile.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "settingsProfileState"
            width: parent.width
            text: root.current ? "Perfil atual" : "Selecionar perfil"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: root.current ? Theme.accent : Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppCircleButton {
            objectName: "settingsEditProfileButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            label: "Editar perfil"
            iconName: "edit"
            actionable: !root.busy
            onClicked: root.edit()
        }
        AppCircleButton {
            objectName: "settingsDeleteProfileButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            label: "Excluir perfil"
            iconName: "delete"
            actionable: !root.busy
            onClicked: root.remove()
        }
    }

    // The current profile's mark, in the card's top corner.
    AppIcon {
        objectName: "settingsCurrentMark"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        visible: root.current
        name: "check_circle"
        size: 16
        color: Theme.accent
    }
}
