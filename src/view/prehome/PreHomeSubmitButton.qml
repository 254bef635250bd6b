import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The forms' filled action; while busy a small spinner stands in for its label.
AppButton {
    id: control

    property bool busy: false
    property string label

    text: busy ? "" : label
    enabled: !busy
    implicitHeight: 48

    BusyIndicator {
        objectName: "submitSpinner"
        anchors.centerIn: parent
        visible: control.busy
        running: control.busy
        width: 22
        height: 22
        padding: 0
        Material.accent: "#FFFFFF"
    }
}
