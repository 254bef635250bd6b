import QtQuick
import Corvane

// The person page while its answer comes: the caller's picture as backdrop, the loading
// panel in the middle and the way out.
Item {
    id: root
    objectName: "personInitialLoading"

    property string pictureUrl

    signal back()
    signal home()

    PersonBackdrop {
        anchors.fill: parent
        url: root.pictureUrl
    }
    AppLoadingState {
        objectName: "personLoadingState"
        anchors.centerIn: parent
        text: "Abrindo ficha..."
    }
    FloatingBackButton {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        onBack: root.back()
        onHome: root.home()
    }
}
