import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Corvane

// Offers or demands the update: fills its stack, blurs and veils what lies behind so that
// nothing there can be used, and shows the manifest's texts, the download's progress, its
// error and the buttons.
FocusScope {
    id: panel
    objectName: "versionUpdatePanel"

    property var manifest
    property bool isRequired: false
    // Whether "Depois" is offered (it emits dismiss).
    property bool dismissible: false
    // What lies behind, blurred; nothing draws only the veil.
    property Item backdropSource: null

    readonly property alias panelState: panelState

    signal dismiss()

    VersionUpdatePanelState {
        id: panelState
        manifest: panel.manifest
        isRequired: panel.isRequired
    }

    // Keys stop here too: the screen behind keeps no way in.
    Keys.onPressed: (event) => { event.accepted = true }

    ShaderEffectSource {
        id: backdrop
        anchors.fill: parent
        sourceItem: panel.backdropSource
        visible: false
        live: true
    }
    GaussianBlur {
        anchors.fill: parent
        visible: panel.backdropSource !== null
        source: backdrop
        deviation: 20
        radius: 40
        samples: 81
    }
    Rectangle {
        objectName: "versionUpdateVeil"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    MouseArea {
        objectName: "versionUpdateInputBlocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        onPressed: panel.forceActiveFocus()
    }

    component OutlinedButton: Button {
        id: outlined
        property string iconName
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        font.capitalization: Font.MixedCase
        leftPadding: 22
        rightPadding: 22
        topPadding: 10
        bottomPadding: 10
        contentItem: Row {
            spacing: 8
            AppIcon {
                name: outlined.iconName
                size: 18
                color: outlinedLabel.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: outlinedLabel
                text: outlined.text
                textFormat: Text.PlainText
                font: outlined.font
                color: outlined.enabled ? Theme.textPrimary : Qt.rgba(1, 1, 1, 0.38)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            implicitWidth: 96
            implicitHeight: 44
            radius: Theme.buttonRadius
            color: outlined.down ? Qt.rgba(1, 1, 1, 0.12)
                 : outlined.hovered || outlined.visualFocus ? Qt.rgba(1, 1, 1, 0.06)
                 : "transparent"
            border.width: 1
            border.color: outlined.enabled ? Qt.rgba(1, 1, 1, 0.32) : Qt.rgba(1, 1, 1, 0.12)
        }
    }

    Rectangle {
        id: card
        objectName: "versionUpdateCard"
        anchors.centerIn: parent
        width: Math.min(680, panel.width - 48)
        height: column.implicitHeight + 2 * 32
        radius: 24
        color: Theme.panel
        border.color: Qt.rgba(1, 1, 1, 0.06)

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 32
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 18

                Rectangle {
                    Layout.preferredWidth: 54
                    Layout.preferredHeight: 54
                    Layout.alignment: Qt.AlignTop
                    radius: 16
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                    AppIcon {
                        objectName: "versionUpdatePanelIcon"
                        anchors.centerIn: parent
                        name: panel.isRequired ? "system_update" : "new_releases"
                        size: 30
                        color: Theme.accent
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        objectName: "versionUpdateTitle"
                        Layout.fillWidth: true
                        text: panelState.titleText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: 28
                        font.weight: Font.Black
                    }
                    Text {
                        objectName: "versionUpdateVersionLine"
                        Layout.fillWidth: true
                        text: panelState.versionLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                }
            }

            Text {
                objectName: "versionUpdateMessage"
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: panelState.messageText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                lineHeight: 1.42
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }

            ProgressBar {
                objectName: "versionUpdateProgress"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: panelState.busy
                indeterminate: !panelState.progressKnown
                from: 0
                to: 1
                value: panelState.progressKnown ? panelState.progress : 0
                Material.accent: Theme.accent
            }
            Text {
                objectName: "versionUpdateProgressText"
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: panelState.busy
                text: "Baixando e validando instalador..."
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Text {
                objectName: "versionUpdateError"
                Layout.fillWidth: true
                Layout.topMargin: 18
                visible: panelState.hasError
                text: panelState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 28
                spacing: 12

                AppButton {
                    objectName: "versionUpdateInstall"
                    Layout.fillWidth: true
                    text: "Atualizar agora"
                    iconName: "file_download"
                    enabled: !panelState.busy
                    focus: true
                    onClicked: panelState.downloadAndInstall()
                }
                OutlinedButton {
                    objectName: "versionUpdateLater"
                    visible: !panel.isRequired && panel.dismissible
                    text: "Depois"
                    iconName: "schedule"
                    // A way out while a download runs: closing the panel ends it.
                    onClicked: panel.dismiss()
                }
                OutlinedButton {
                    objectName: "versionUpdateQuit"
                    visible: panel.isRequired
                    text: "Sair"
                    iconName: "close"
                    // Also while a download runs: no server can hold a required update.
                    onClicked: panelState.quitApp()
                }
            }
        }
    }
}
