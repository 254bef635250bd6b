import QtQuick
import QtQuick.Controls
import Corvane

// The account pages' buttons: filled (accent) or outlined, with a leading icon that turns
// into a small spinner while the button's work runs.
Button {
    id: control

    property string iconName
    property bool busy: false
    property bool outlined: false
    property color fillColor: Theme.accent

    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    // The labels are shown as written.
    font.capitalization: Font.MixedCase
    leftPadding: 18
    rightPadding: 18
    topPadding: 9
    bottomPadding: 9
    topInset: 0
    bottomInset: 0
    hoverEnabled: true

    contentItem: Row {
        spacing: 8
        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName !== "" || control.busy
            AppIcon {
                anchors.fill: parent
                visible: !control.busy
                name: control.iconName
                size: 18
                color: label.color
            }
            BusyIndicator {
                objectName: "actionButtonSpinner"
                anchors.centerIn: parent
                width: 22
                height: 22
                padding: 0
                visible: control.busy
                running: control.busy
            }
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.38)
        }
    }

    background: Rectangle {
        implicitHeight: 38
        radius: 19
        color: control.outlined ? (control.hovered && control.enabled ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                                : (control.enabled ? control.fillColor : Qt.rgba(1, 1, 1, 0.10))
        border.width: control.outlined ? 1 : 0
        border.color: control.enabled ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.10)
    }
}
