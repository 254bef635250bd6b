import QtQuick
import Corvane

// The failure of a lost connection: always "Falha de conexao" with a wifi-off icon.
Item {
    id: root

    property string message
    readonly property string title: "Falha de conexao"
    readonly property string icon: "wifi_off"

    signal retry()

    implicitWidth: errorState.implicitWidth
    implicitHeight: errorState.implicitHeight

    AppErrorState {
        id: errorState
        anchors.fill: parent
        title: root.title
        icon: root.icon
        message: root.message
        fillsScrollView: false
        onRetry: root.retry()
    }
}
