import QtQuick
import QtQuick.Controls
import Corvane

// The body: loading only while there is no earlier result, the error with its retry, or
// the feedback line and the selected tab's panel; the version badge sits at the bottom
// right and takes no input.
Item {
    id: root

    property SettingsViewState viewState

    AppLoadingState {
        objectName: "settingsLoading"
        anchors.fill: parent
        visible: root.viewState.phase === "loading"
        text: "Carregando configuracoes..."
    }

    AppErrorState {
        objectName: "settingsErrorState"
        anchors.fill: parent
        visible: root.viewState.phase === "error"
        title: "Nao foi possivel carregar configuracoes"
        message: root.viewState.loadError
        icon: "error_outline"
        onRetry: root.viewState.reload()
    }

    Flickable {
        id: scroller
        objectName: "settingsScroll"
        anchors.fill: parent
        visible: root.viewState.phase === "loaded"
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: column.height + 48
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width
            spacing: 14

            AppFeedbackMessage {
                objectName: "settingsFeedback"
                visible: root.viewState.hasFeedback
                maximumWidth: parent.width
                text: root.viewState.feedback
                kind: AppFeedbackKind.Info
            }

            SettingsIdentityPanel {
                objectName: "settingsIdentityPanel"
                width: parent.width
                visible: root.viewState.tab === SettingsViewState.IdentityTab
                viewState: root.viewState
            }

            SettingsProfilePanel {
                objectName: "settingsProfilePanel"
                width: parent.width
                visible: root.viewState.tab === SettingsViewState.ProfilesTab
                viewState: root.viewState
            }

            SettingsPasswordPanel {
                objectName: "settingsPasswordPanel"
                width: parent.width
                visible: root.viewState.tab === SettingsViewState.PasswordTab
                viewState: root.viewState
            }
        }
    }

    Rectangle {
        objectName: "settingsVersionBadge"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: versionText.implicitWidth + 24
        height: 26
        radius: 13
        color: Qt.rgba(0, 0, 0, 0.45)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Text {
            id: versionText
            anchors.centerIn: parent
            text: root.viewState.versionText
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
