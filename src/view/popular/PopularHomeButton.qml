import QtQuick
import QtQuick.Controls
import Corvane

// The pill that leaves the popular screen for the home screen.
AbstractButton {
    id: control
    objectName: "popularHomeButton"

    hoverEnabled: true
    implicitHeight: 38
    implicitWidth: content.implicitWidth + 32
    focusPolicy: Qt.TabFocus

    AppToolTip {
        visible: control.hovered
        delay: 400
        text: "Voltar para a Home"
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.07)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.10)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(1, 1, 1, 0.08)
            visible: control.hovered
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.18)
            opacity: control.pressed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "home"
                size: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Voltar para a Home"
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
