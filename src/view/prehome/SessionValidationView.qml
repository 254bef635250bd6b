import QtQuick
import QtQuick.Layouts
import Corvane

// The gate's status page: the demo backdrop with a status card in its centre; on an error
// the card offers a retry and a logout.
FocusScope {
    id: root
    objectName: "sessionValidationView"

    property string title
    property string message
    property string tone: "loading"
    property bool showActions: false
    property var onRetry: null
    property var onLogout: null

    onActiveFocusChanged: {
        if (activeFocus && loader.item)
            loader.item.forceActiveFocus()
    }

    DemoShell {
        MouseArea {
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        Loader {
            id: loader
            anchors.centerIn: parent
            sourceComponent: root.showActions ? errorCard : plainCard
        }
    }

    Component {
        id: plainCard
        PreHomeStatusCard {
            objectName: "statusCard"
            title: root.title
            message: root.message
            tone: root.tone
        }
    }

    Component {
        id: errorCard
        PreHomeStatusCard {
            objectName: "statusCard"
            title: root.title
            message: root.message
            tone: root.tone

            AppButton {
                objectName: "statusRetry"
                Layout.fillWidth: true
                focus: true
                text: "Tentar novamente"
                onClicked: if (typeof root.onRetry === "function") root.onRetry()
            }
            PreHomeTextButton {
                objectName: "statusLogout"
                Layout.fillWidth: true
                text: "Sair"
                onClicked: if (typeof root.onLogout === "function") root.onLogout()
            }
        }
    }
}
