import QtQuick
import QtQuick.Shapes
import Corvane

// The onboarding look's badge: a green ring (a value, or endless and turning) around an
// icon, with the countdown's seconds at the bottom while it runs.
Item {
    id: root
    objectName: "importCountdownBadge"

    property int seconds
    property real progress
    property bool finished
    property bool preparing
    property bool countdownActive

    readonly property real ringValue: ImportPresentation.ringValue(preparing, finished, countdownActive, progress)
    readonly property bool endless: ringValue < 0
    readonly property string iconName: ImportPresentation.badgeIcon(preparing, finished, countdownActive)
    readonly property bool showsSeconds: ImportPresentation.badgeShowsSeconds(preparing, finished, countdownActive)
    readonly property color green: "#63E6A9"

    implicitWidth: 72
    implicitHeight: 72

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Qt.rgba(0x63 / 255, 0xE6 / 255, 0xA9 / 255, 0.18)
            strokeWidth: 5
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.width / 2 - 4; radiusY: root.height / 2 - 4
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    Shape {
        id: arc
        objectName: "importCountdownRing"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: root.green
            strokeWidth: 5
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.width / 2 - 4; radiusY: root.height / 2 - 4
                startAngle: -90
                sweepAngle: root.endless ? 100 : 360 * root.ringValue
            }
        }
        RotationAnimation on rotation {
            running: root.endless && root.visible
            from: 0; to: 360
            duration: 1200
            loops: Animation.Infinite
        }
        rotation: 0
    }
    AppIcon {
        objectName: "importCountdownIcon"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.showsSeconds ? -5 : 0
        name: root.iconName
        size: 28
        color: root.green
    }
    Text {
        objectName: "importCountdownSeconds"
        visible: root.showsSeconds
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 13
        text: root.seconds
        textFormat: Text.PlainText
        color: root.green
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
