import QtQuick
import QtQuick.Controls
import Corvane

// The title page's two ways out: back and home, icon buttons on a translucent dark pill.
Rectangle {
    id: root

    signal back()
    signal home()

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.45)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: [
                { name: "detailBackButton", icon: "arrow_back", tip: "Voltar" },
                { name: "detailHomeButton", icon: "home", tip: "Início" }
            ]
            delegate: AbstractButton {
                id: button
                required property var modelData
                objectName: modelData.name
                width: 40
                height: 40
                hoverEnabled: true
                background: Rectangle {
                    radius: width / 2
                    color: button.down ? Qt.rgba(1, 1, 1, 0.22)
                         : button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                }
                contentItem: AppIcon {
                    name: button.modelData.icon
                    size: 22
                    color: "white"
                }
                HoverToolTip {
                    shown: button.hovered
                    text: button.modelData.tip
                }
                onClicked: button.modelData.icon === "arrow_back" ? root.back() : root.home()
            }
        }
    }
}
