import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The application root. The window is shaped and shown from C++ (WindowShell); this file
// sets the theme every screen inherits and hosts the navigation stack.
ApplicationWindow {
    id: root
    objectName: "playerApp"

    visible: false
    title: Theme.appTitle
    color: "transparent"

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.textPrimary
    font.family: Theme.fontFamily

    NavigatorHost {
        id: host
        objectName: "rootNavigatorHost"
        anchors.fill: parent
        focus: true
        // Home: the version gate around the session gate.
        initialComponent: Component {
            VersionUpdateGate {
                id: versionGate
                child: Component {
                    SessionGateView { anchors.fill: parent; focus: true; navigator: versionGate.navigator }
                }
            }
        }
    }
}
