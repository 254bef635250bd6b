import QtQuick
import Corvane

// The failure of a lost connection: always "Falha de conexao" with a wifi-off icon.
AppErrorState {
    title: "Falha de conexao"
    icon: "wifi_off"
    fillsScrollView: false
}
