import QtQuick
import Corvane

// Hosts a Navigator: its routes are drawn in the layer below, and Escape or the back
// button goes to the top route once per key press.
FocusScope {
    id: host

    property alias navigator: nav
    // The first route, built when the host is complete (URL, type name or Component).
    property var initialComponent
    property var initialProperties: ({})

    Navigator {
        id: nav
        container: routeLayer
    }

    // Back presses that no route took.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: nav.handleEscape()
    }

    Item {
        id: routeLayer
        objectName: "navigatorRouteLayer"
        anchors.fill: parent
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Escape && event.key !== Qt.Key_Back)
            return
        // A held key repeats; only the press itself counts.
        if (event.isAutoRepeat) {
            event.accepted = true
            return
        }
        event.accepted = nav.handleEscape()
    }

    Component.onCompleted: {
        if (initialComponent)
            nav.replaceAll(initialComponent, initialProperties)
    }
}
