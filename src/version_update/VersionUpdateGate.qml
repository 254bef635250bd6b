import QtQuick
import Corvane

// The version gate around the session gate. The update check is not wired yet: for now
// it lets the app through at once and simply shows its child.
FocusScope {
    id: gate
    objectName: "versionUpdateGate"

    property Navigator navigator
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}
