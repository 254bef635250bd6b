import QtQuick
import Corvane

// One framed line of feedback with the icon and colour of its kind.
Rectangle {
    id: root

    property string text
    property int kind: AppFeedbackKind.Info

    readonly property color kindColor: {
        switch (kind) {
        case AppFeedbackKind.Success: return "#3DDC97"
        case AppFeedbackKind.Error: return "#FF475B"
        case AppFeedbackKind.Warning: return "#FFC857"
        default: return "#B3B6C2"
        }
    }
    readonly property string kindIcon: {
        switch (kind) {
        case AppFeedbackKind.Success: return "check_circle_outline"
        case AppFeedbackKind.Error: return "error_outline"
        case AppFeedbackKind.Warning: return "warning"
        default: return "info_outline"
        }
    }

    readonly property real horizontalPadding: 14
    readonly property real verticalPadding: 12
    // Only as wide as its content; past this width the text wraps.
    property real maximumWidth: 100000

    implicitWidth: Math.min(maximumWidth,
                            iconText.implicitWidth + row.spacing + label.implicitWidth + 2 * horizontalPadding)
    implicitHeight: Math.max(iconText.implicitHeight, label.implicitHeight) + 2 * verticalPadding
    color: "#20242E"
    radius: 8
    border.width: 1
    border.color: Qt.rgba(kindColor.r, kindColor.g, kindColor.b, 0.38)

    Row {
        id: row
        x: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            id: iconText
            objectName: "feedbackIcon"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            font.family: "Material Icons"
            font.pixelSize: 20
            color: root.kindColor
            text: root.kindIcon
        }

        Text {
            id: label
            objectName: "feedbackText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, root.width - 2 * root.horizontalPadding - iconText.width - row.spacing))
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Bold
            color: "white"
            text: root.text
        }
    }
}
