import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Corvane

// The modal import layer over the home screen: a blurred, dimmed backdrop that takes all
// pointer input and one centred card. Mode Manual: a new list link or a resume of a failed
// manual import. Mode OnboardingRecovery: a countdown, then the recovery of the account's
// last import, followed to its end and a short catalogue preparation. Logic lives in
// ImportRecoveryOverlayState; the owner removes the overlay when asked through the
// callbacks.
FocusScope {
    id: root
    objectName: "importRecoveryOverlay"

    property var session
    property int mode: ImportOverlayMode.Manual
    property var job
    // Called without arguments; the owner removes the overlay.
    property var hideCallback: null
    // Called with the finished job once the catalogue is prepared; optional.
    property var recoveryFinishedCallback: null
    // Called with the followed job when its id, status or imported count changes; optional.
    property var jobChangedCallback: null
    // The page under the overlay, blurred behind the card when given.
    property Item backdropSource: null
    // Tests shorten the ticks through the state's C++ constructor; QML takes the defaults.
    readonly property alias overlayState: overlayState

    anchors.fill: parent
    focus: true

    ImportRecoveryOverlayState {
        id: overlayState
        session: root.session
        mode: root.mode
        job: root.job
        onHideRequested: if (typeof root.hideCallback === "function") root.hideCallback()
        onRecoveryFinishedRequested: (job) => {
            if (typeof root.recoveryFinishedCallback === "function")
                root.recoveryFinishedCallback(job)
        }
        onJobReported: (job) => {
            if (typeof root.jobChangedCallback === "function")
                root.jobChangedCallback(job)
        }
        onLinkTextChanged: if (linkField.text !== linkText) linkField.text = linkText
    }

    Component.onCompleted: {
        overlayState.start()
        root.forceActiveFocus()
    }
    Component.onDestruction: overlayState.end()

    // After the first frame drawn with the overlay.
    Connections {
        id: firstFrame
        target: root.Window.window
        enabled: target !== null
        function onFrameSwapped() {
            firstFrame.enabled = false
            overlayState.firstFrameShown()
        }
    }

    Keys.onEscapePressed: (event) => {
        if (event.modifiers === Qt.NoModifier) {
            event.accepted = true
            overlayState.escapePressed()
        }
    }

    ShaderEffectSource {
        id: backdrop
        anchors.fill: parent
        sourceItem: root.backdropSource
        visible: false
        live: true
    }
    GaussianBlur {
        anchors.fill: parent
        visible: root.backdropSource !== null
        source: backdrop
        deviation: 14
        radius: 28
        samples: 57
    }
    Rectangle {
        objectName: "importOverlayDim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.38)
    }
    // Every click, wheel and hover outside the card stops here.
    MouseArea {
        objectName: "importOverlayInputBlocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        onPressed: root.forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: Math.max(height, card.height)
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentHeight > height

        Rectangle {
            id: card
            objectName: "importOverlayCard"
            width: Math.min(760, parent.width)
            height: cardColumn.implicitHeight + 56
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (parent.height - height) / 2)
            radius: 24
            color: "#171A22"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.07)

            // Clicks on the card's background stay on the card.
            MouseArea { anchors.fill: parent }

            Column {
                id: cardColumn
                x: 28
                y: 28
                width: card.width - 56
                spacing: 20

                ImportHeader {
                    width: parent.width
                    onboardingLook: overlayState.usesOnboardingVisual
                    countdownSeconds: overlayState.countdownSeconds
                    countdownProgress: overlayState.countdownProgress
                    preparing: overlayState.preparingCatalog
                    preparationProgress: overlayState.preparationProgress
                    countdownActive: overlayState.countdownIsActive
                    job: overlayState.shownJob
                }

                // The manual look's link and its two buttons.
                Column {
                    width: parent.width
                    spacing: 14
                    visible: !overlayState.usesOnboardingVisual

                    Text {
                        text: "Link da lista M3U"
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                    Rectangle {
                        width: parent.width
                        height: Math.min(Math.max(linkField.implicitHeight, 48), 96)
                        radius: Theme.fieldRadius
                        color: Theme.fieldFill
                        border.width: Theme.fieldBorderWidth
                        border.color: linkField.activeFocus ? Theme.fieldOutlineFocused : Theme.fieldOutline
                        ScrollView {
                            anchors.fill: parent
                            TextArea {
                                id: linkField
                                objectName: "importLinkField"
                                enabled: !overlayState.working
                                placeholderText: "http://servidor/get.php?username=..."
                                placeholderTextColor: Theme.textSecondary
                                color: Theme.textPrimary
                                selectionColor: Theme.accent
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.WrapAnywhere
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                leftPadding: 16
                                rightPadding: 16
                                topPadding: 13
                                bottomPadding: 13
                                background: null
                                onTextChanged: overlayState.linkText = text
                            }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 12
                        Button {
                            id: backButton
                            objectName: "importBackButton"
                            width: (parent.width - parent.spacing) / 2
                            text: "Voltar ao catalogo"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            font.capitalization: Font.MixedCase
                            onClicked: overlayState.backToCatalog()
                            contentItem: Text {
                                text: backButton.text
                                textFormat: Text.PlainText
                                font: backButton.font
                                color: Theme.textPrimary
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitHeight: 44
                                radius: Theme.buttonRadius
                                color: backButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                                border.width: 1
                                border.color: Qt.rgba(1, 1, 1, 0.28)
                            }
                        }
                        AppButton {
                            id: reimportButton
                            objectName: "importReimportButton"
                            font.capitalization: Font.MixedCase
                            width: (parent.width - parent.spacing) / 2
                            text: overlayState.working ? "" : "Reimportar lista"
                            enabled: !overlayState.working && overlayState.allowed
                            onClicked: overlayState.scheduleManualImport()
                            BusyIndicator {
                                objectName: "importReimportProgress"
                                anchors.centerIn: parent
                                width: 26
                                height: 26
                                running: overlayState.working
                                visible: overlayState.working
                            }
                        }
                    }
                    Text {
                        objectName: "importBlockedMessage"
                        width: parent.width
                        visible: !overlayState.allowed && overlayState.hasJob
                        text: overlayState.blockedMessage
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                }

                Text {
                    objectName: "importErrorText"
                    width: parent.width
                    visible: overlayState.errorText !== ""
                    text: overlayState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }

                ImportRecoveryStatusCard {
                    width: parent.width
                    visible: overlayState.hasJob
                    job: overlayState.shownJob
                    showFinishTime: !overlayState.usesOnboardingVisual
                }
                ImportCatalogPreparationCard {
                    width: parent.width
                    visible: overlayState.hasJob && overlayState.preparingCatalog
                    progress: overlayState.preparationProgress
                    remainingSeconds: overlayState.preparationSeconds
                }
                AppButton {
                    objectName: "importResumeButton"
                    font.capitalization: Font.MixedCase
                    visible: overlayState.showsResumeImport
                    text: "Retomar importacao"
                    enabled: !overlayState.busy
                    onClicked: overlayState.recoverManualImport()
                }

                AppButton {
                    objectName: "importOnboardingButton"
                    font.capitalization: Font.MixedCase
                    width: parent.width
                    visible: overlayState.usesOnboardingVisual
                    text: overlayState.onboardingButtonText
                    enabled: overlayState.onboardingButtonEnabled
                    onClicked: overlayState.onboardingButtonClicked()
                }
            }
        }
    }
}
