import QtQuick
import Corvane

// Stands in for a screen that is not built yet: a dark page with the screen's name.
Rectangle {
    id: page

    property string screenName
    property Navigator navigator

    color: Theme.pageBackground

    // The window has no system title bar; the page itself moves it.
    MouseArea {
        anchors.fill: parent
        onPressed: WindowShell.startMove()
    }

    Text {
        objectName: "interimPageTitle"
        anchors.centerIn: parent
        text: page.screenName
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 28
        font.weight: Font.DemiBold
    }
}
