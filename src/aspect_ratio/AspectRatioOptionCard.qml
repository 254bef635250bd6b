import QtQuick
import QtQuick.Layouts
import Corvane

// One choice of the aspect-ratio panel: the mode's drawing, a radio mark, its label and
// description. The whole card is the tap target; it only reports the tap.
Rectangle {
    id: card

    property int mode
    property bool selected: false
    readonly property bool hovered: tapArea.containsMouse

    signal tapped()

    // The panel's own red, a shade apart from the player's accent.
    readonly property color accent: "#FF4764"

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 2 * 12
    radius: 8
    border.width: 1
    border.color: selected ? accent : hovered ? Qt.rgba(1, 1, 1, 0.20) : Qt.rgba(1, 1, 1, 0.10)
    color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.12)
                    : hovered ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04)

    Behavior on color {
        ColorAnimation { duration: 140; easing.type: Easing.OutCubic }
    }
    Behavior on border.color {
        ColorAnimation { duration: 140; easing.type: Easing.OutCubic }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        AspectRatioIllustration {
            objectName: "aspectRatioIllustration"
            mode: card.mode
            Layout.preferredWidth: 92
            Layout.preferredHeight: 58
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                AppIcon {
                    objectName: "aspectRatioRadio"
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    name: card.selected ? "radio_button_checked" : "radio_button_unchecked"
                    size: 18
                    color: card.selected ? card.accent : Qt.rgba(1, 1, 1, 0.64)
                }
                Text {
                    objectName: "aspectRatioLabel"
                    Layout.fillWidth: true
                    text: AspectRatioModeInfo.label(card.mode)
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Black
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "aspectRatioDescription"
                Layout.fillWidth: true
                text: AspectRatioModeInfo.description(card.mode)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.66)
                font.family: Theme.fontFamily
                font.pixelSize: 11
                lineHeight: 1.25
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    MouseArea {
        id: tapArea
        objectName: "aspectRatioTapArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
