import QtQuick
import Corvane

// The column layout's security hint.
Rectangle {
    implicitHeight: hintRow.implicitHeight + 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: hintRow
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        AppIcon {
            name: "verified_user"
            size: 20
            color: "#63E6A9"
        }
        Text {
            width: parent.width - 30
            text: "Alteracoes sensiveis ficam protegidas pela sua sessao atual."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
