import QtQuick
import Corvane

// Stands in for a screen that is not built yet: a dark page with the screen's name.
Rectangle {
    id: page

    property string screenName
    // What the screen will be opened with (the title page: the session and the title).
    property var session
    property var item
    property Navigator navigator
    // A way out, shown when set: a page that a session routes to again at every start
    // must not trap the user.
    property string actionText
    signal action()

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

    AppButton {
        objectName: "interimPageAction"
        visible: page.actionText !== ""
        text: page.actionText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.verticalCenter
        anchors.topMargin: 40
        onClicked: page.action()
    }
}
