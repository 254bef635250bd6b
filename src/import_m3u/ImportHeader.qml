import QtQuick
import Corvane

// The overlay's header: its badge beside the title and a grey text.
Item {
    id: root
    objectName: "importHeader"

    property bool onboardingLook
    property int countdownSeconds
    property real countdownProgress
    property bool preparing
    property real preparationProgress
    property bool countdownActive
    property var job

    readonly property bool jobFinished: !!job && job.isFinished

    implicitHeight: Math.max(badgeSlot.height, column.implicitHeight)

    Item {
        id: badgeSlot
        width: 72
        height: 72
        ImportCountdownBadge {
            anchors.fill: parent
            visible: root.onboardingLook
            seconds: root.countdownSeconds
            progress: root.preparing ? root.preparationProgress : root.countdownProgress
            finished: root.jobFinished
            preparing: root.preparing
            countdownActive: root.countdownActive
        }
        ImportStaticBadge {
            anchors.centerIn: parent
            visible: !root.onboardingLook
        }
    }
    Column {
        id: column
        x: badgeSlot.width + 18
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            objectName: "importHeaderTitle"
            width: parent.width
            text: ImportPresentation.headerTitle(root.onboardingLook, root.preparing, root.job)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        Text {
            objectName: "importHeaderText"
            width: parent.width
            text: ImportPresentation.headerText(root.onboardingLook, root.preparing, root.job)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.2
        }
    }
}
