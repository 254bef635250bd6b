import QtQuick
import Corvane

// The app's first screen: runs the update check once, with its card meanwhile; then
// builds its child for the first time, or, for a required update, keeps the app behind the
// update panel.
FocusScope {
    id: gate
    objectName: "versionUpdateGate"

    property Navigator navigator
    // Built only once the check lets the app through.
    property Component child

    readonly property alias gateState: gateState
    readonly property Item childItem: childLoader.item

    VersionUpdateGateState {
        id: gateState
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    Item {
        id: cardLayer
        anchors.fill: parent
        visible: gateState.status !== VersionUpdateGateState.Ready

        VersionUpdateCheckingBackground {
            anchors.centerIn: parent
            busy: gateState.status === VersionUpdateGateState.Checking
            title: busy ? "Verificando versao" : "Atualizacao obrigatoria"
            message: busy ? "Confirmando se este app pode continuar."
                          : "Atualize o Corvane para continuar."
        }
    }

    Loader {
        id: childLoader
        objectName: "versionUpdateGateChild"
        anchors.fill: parent
        focus: true
        active: gateState.status === VersionUpdateGateState.Ready
        sourceComponent: gate.child
        onLoaded: {
            if (gate.activeFocus || gate.focus)
                item.forceActiveFocus()
        }
    }

    Loader {
        objectName: "versionUpdateRequiredPanel"
        anchors.fill: parent
        active: gateState.status === VersionUpdateGateState.Critical
        sourceComponent: VersionUpdatePanel {
            manifest: gateState.manifest
            isRequired: true
            backdropSource: cardLayer
        }
        onLoaded: item.forceActiveFocus()
    }

    Component.onCompleted: gateState.start()
}
