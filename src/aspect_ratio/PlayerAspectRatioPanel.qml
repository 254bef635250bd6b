import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The aspect-ratio choice of the player's side panel. It shows the host's mode and reports
// taps (also on the current mode); it never closes itself nor changes its own mode.
Item {
    id: panel

    // A PlayerAspectRatioMode value (PlayerSessionController.Contain ...).
    property int mode

    signal selected(int mode)
    signal closeRequested()

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: panel.width

        RowLayout {
            width: parent.width
            spacing: 0

            Text {
                objectName: "aspectRatioTitle"
                Layout.fillWidth: true
                text: "Proporcao"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Black
                elide: Text.ElideRight
            }
            AbstractButton {
                id: closeButton
                objectName: "aspectRatioCloseButton"
                implicitWidth: 30
                implicitHeight: 30
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                onClicked: panel.closeRequested()

                background: Rectangle {
                    radius: width / 2
                    color: closeButton.down ? Qt.rgba(1, 1, 1, 0.16)
                                            : closeButton.hovered ? Qt.rgba(1, 1, 1, 0.08)
                                                                  : "transparent"
                }
                contentItem: AppIcon {
                    name: "close"
                    size: 18
                }
                AppToolTip {
                    visible: closeButton.hovered
                    delay: 500
                    text: "Fechar"
                }
            }
        }

        Item { width: 1; height: 4 }

        Text {
            objectName: "aspectRatioHelp"
            width: parent.width
            text: "Escolha como o video ocupa a tela."
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.66)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 18 }

        Repeater {
            model: AspectRatioModeInfo.modes

            Column {
                id: entry
                required property int modelData
                required property int index
                width: column.width

                AspectRatioOptionCard {
                    objectName: "aspectRatioCard" + entry.index
                    width: entry.width
                    mode: entry.modelData
                    selected: entry.modelData === panel.mode
                    onTapped: panel.selected(entry.modelData)
                }
                Item { width: 1; height: 10 }
            }
        }
    }
}
