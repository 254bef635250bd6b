import QtQuick
import QtQuick.Controls
import Corvane

// One choice of source: a radio mark and the title, with details the subtitle under it and
// a green double check when watched. The whole box is tappable, also when selected.
AbstractButton {
    id: control
    objectName: "sourceOptionTile"

    property string title
    property string subtitle
    property bool selected
    property bool watched
    property bool details

    readonly property bool showsSubtitle: details && subtitle.length > 0
    readonly property bool showsWatched: details && watched

    TextMetrics { id: titleMetrics; text: control.title; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold }
    TextMetrics { id: subtitleMetrics; text: control.showsSubtitle ? control.subtitle : ""; font.family: Theme.fontFamily; font.pixelSize: 12 }
    implicitWidth: Math.max(174, Math.min(260, 28 + 30 + Math.max(titleMetrics.advanceWidth, subtitleMetrics.advanceWidth)
                                              + (showsWatched ? 28 : 0) + 2))
    implicitHeight: 54
    hoverEnabled: true

    HoverToolTip {
        shown: control.hovered
        text: control.selected ? "Fonte selecionada" : "Selecionar fonte"
    }

    background: Rectangle {
        radius: 14
        color: control.selected ? Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.16)
                                : Qt.rgba(1, 1, 1, control.hovered ? 0.09 : 0.05)
        border.width: 1
        border.color: control.selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: Item {
        Row {
            id: body
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: parent.width - 28
            spacing: 10
            AppIcon {
                objectName: "sourceRadio"
                anchors.verticalCenter: parent.verticalCenter
                name: control.selected ? "radio_button_checked" : "radio_button_unchecked"
                size: 20
                color: control.selected ? Theme.accent : Theme.textSecondary
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, body.width - 30 - (check.visible ? check.width + 10 : 0))
                Text {
                    objectName: "sourceTileTitle"
                    width: parent.width
                    text: control.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "sourceTileSubtitle"
                    width: parent.width
                    visible: control.showsSubtitle
                    text: control.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            AppIcon {
                id: check
                objectName: "sourceTileWatched"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.showsWatched
                name: "done_all"
                size: 18
                color: "#63E6A9"
            }
        }
    }
}
