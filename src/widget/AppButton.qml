import QtQuick
import QtQuick.Controls
import Corvane

// The app's filled button: rounded (radius 24), accent fill, optional leading icon.
Button {
    id: control

    property color fillColor: Theme.accent
    property color textColor: "#FFFFFF"
    property string iconName: ""

    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    // The Material style draws button labels in capitals; ours read as written.
    font.capitalization: Font.MixedCase
    leftPadding: 22
    rightPadding: 22
    topPadding: 10
    bottomPadding: 10

    contentItem: Row {
        spacing: 8
        AppIcon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 18
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            objectName: "appButtonLabel"
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? control.textColor : Qt.rgba(1, 1, 1, 0.38)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        objectName: "appButtonBackground"
        implicitWidth: 96
        implicitHeight: 44
        radius: Theme.buttonRadius
        color: !control.enabled ? Qt.rgba(1, 1, 1, 0.12)
             : control.down ? Qt.darker(control.fillColor, 1.25)
             : control.hovered || control.visualFocus ? Qt.lighter(control.fillColor, 1.1)
             : control.fillColor
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
