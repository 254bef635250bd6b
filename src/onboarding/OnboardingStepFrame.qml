import QtQuick
import QtQuick.Layouts
import Corvane

// The frame of each onboarding step: the step's icon on a red tile, its title and
// subtitle, then its content one item under the other, at the panel's width.
ColumnLayout {
    id: frame

    property string stepKey
    property string iconName
    property string title
    property string subtitle
    default property alias content: body.data

    spacing: 22

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            Layout.alignment: Qt.AlignTop
            radius: 16
            color: Qt.rgba(1, 0.28, 0.36, 0.16)
            border.color: Qt.rgba(1, 0.28, 0.36, 0.4)
            AppIcon {
                anchors.centerIn: parent
                name: frame.iconName
                size: 28
                color: Theme.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: frame.stepKey + "StepTitle"
                Layout.fillWidth: true
                text: frame.title
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.weight: Font.Black
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: frame.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.3
            }
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 14
    }
}
