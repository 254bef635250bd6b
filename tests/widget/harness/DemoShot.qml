import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

ApplicationWindow {
    width: 1600
    height: 900
    visible: true
    color: "black"
    Material.theme: Material.Dark

    DemoShell {
        DemoGlassPanel {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 460)
            radius: 26
            padding: 32
            Column {
                spacing: 14
                Text { text: "Entrar"; color: "white"; font.pixelSize: 28; font.weight: Font.Black }
                Text { text: "Acesse sua conta para continuar."; color: "#B3B6C2"; font.pixelSize: 14 }
                TextField { width: parent.width; placeholderText: "E-mail ou login" }
                TextField { width: parent.width; placeholderText: "Senha"; echoMode: TextInput.Password }
                Button { width: parent.width; text: "Entrar"; highlighted: true; Material.accent: "#FF475B" }
            }
        }
    }
}
