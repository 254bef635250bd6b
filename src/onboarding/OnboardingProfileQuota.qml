import QtQuick
import QtQuick.Layouts
import Corvane

// How many profiles the account has of its limit: green while there is room, red with a
// note when full.
Rectangle {
    id: quota
    objectName: "profileQuota"

    property int count: 0
    property int limit: 1
    property bool full: false
    property real progress: 0
    readonly property color tone: full ? Theme.accent : "#2BB673"

    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 10
                color: Qt.rgba(quota.tone.r, quota.tone.g, quota.tone.b, 0.16)
                AppIcon {
                    anchors.centerIn: parent
                    name: "group"
                    size: 18
                    color: quota.tone
                }
            }
            Text {
                Layout.fillWidth: true
                text: "Perfis da conta"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "profileQuotaCount"
                text: quota.count + "/" + quota.limit
                textFormat: Text.PlainText
                color: quota.tone
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Black
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.08)
            Rectangle {
                objectName: "profileQuotaBar"
                width: parent.width * quota.progress
                height: parent.height
                radius: 3
                color: quota.tone
            }
        }

        Text {
            objectName: "profileQuotaFullLine"
            visible: quota.full
            Layout.fillWidth: true
            text: "Limite atingido. Exclua um perfil para adicionar outro."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
