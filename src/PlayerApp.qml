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

    // The session gate and the screens it routes to are compiled on the QML loader's thread
    // while the update check runs, so the first frame and the check never wait for them.
    readonly property Component sessionGateComponent:
        Qt.createComponent("qrc:/qt/qml/Corvane/view/prehome/SessionGateView.qml", Component.Asynchronous)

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
                    Loader {
                        id: sessionGateSlot
                        anchors.fill: parent
                        focus: true
                        sourceComponent: root.sessionGateComponent
                        onLoaded: item.focus = true
                        Binding {
                            target: sessionGateSlot.item
                            property: "navigator"
                            value: versionGate.navigator
                            when: sessionGateSlot.item !== null
                        }
                    }
                }
            }
        }
    }
}
