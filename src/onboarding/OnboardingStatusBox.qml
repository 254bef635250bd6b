import QtQuick
import QtQuick.Layouts
import Corvane

// A tinted box: the icon and the title in the box's colour, the text in grey below.
Rectangle {
    id: box

    property color tone: Theme.accent
    property string iconName
    property string title
    property string text

    implicitHeight: row.implicitHeight + 28
    radius: 14
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: box.iconName
            size: 22
            color: box.tone
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "statusBoxTitle"
                Layout.fillWidth: true
                text: box.title
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: box.tone
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                objectName: "statusBoxText"
                Layout.fillWidth: true
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
                lineHeight: 1.25
            }
        }
    }
}
