import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The first-run flow: the profiles step, then the M3U list step, one at a time on a glass
// panel over the demo backdrop; a change of step cross-fades. Under the session gate both
// callbacks are set; bare (after a sign-in or registration outside the gate) it goes home
// or back to the sign-in form by itself.
FocusScope {
    id: root
    objectName: "onboardingFlowView"

    property Navigator navigator
    property var session
    property bool startAtList: false
    // function(session): the owner routes the finished session.
    property var onSessionAccepted: null
    // function(mode): the owner shows its pre-home form ("login") after a logout.
    property var onSessionCleared: null

    readonly property alias flowState: flowState

    OnboardingFlowViewState {
        id: flowState
        navigator: root.navigator
        session: root.session
        startAtList: root.startAtList
        sessionAcceptedCallback: root.onSessionAccepted
        sessionClearedCallback: root.onSessionCleared
    }

    Component.onCompleted: flowState.start()

    DemoShell {
        MouseArea {
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, panel.height + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            DemoGlassPanel {
                id: panel
                objectName: "onboardingPanel"
                x: (scroller.width - width) / 2
                // A steady top: the step's cards come and go below the field and buttons
                // without moving them.
                y: Math.max(24, (scroller.height - 560) / 2)
                width: Math.min(760, scroller.width - 48)
                height: stepHolder.implicitHeight + topPadding + bottomPadding
                radius: 26
                padding: 32

                Item {
                    id: stepHolder
                    implicitHeight: Math.max(profilesStep.visible ? profilesStep.implicitHeight : 0,
                                             listStep.visible ? listStep.implicitHeight : 0)
                                    + footer.implicitHeight + 12

                    OnboardingProfilesStep {
                        id: profilesStep
                        tipsShown: !flowState.confirmingDelete
                        width: parent.width
                        flow: flowState
                        readonly property bool current: flowState.stepKey === "profiles"
                        opacity: current ? 1 : 0
                        visible: opacity > 0
                        enabled: current
                        Behavior on opacity { NumberAnimation { duration: 220 } }
                    }
                    OnboardingListStep {
                        id: listStep
                        width: parent.width
                        flow: flowState
                        readonly property bool current: flowState.stepKey === "list"
                        opacity: current ? 1 : 0
                        visible: opacity > 0
                        enabled: current
                        Behavior on opacity { NumberAnimation { duration: 220 } }
                    }

                    PreHomeTextButton {
                        id: footer
                        objectName: "onboardingLogout"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        text: "Sair"
                        onClicked: flowState.logout()
                    }
                }
            }
        }
    }

    OnboardingDeleteDialog {
        objectName: "deleteProfileDialog"
        question: flowState.deleteQuestion
        open: flowState.confirmingDelete
        onAnswered: (confirmed) => flowState.answerDelete(confirmed)
    }
}
