import QtQuick
import QtQuick.Controls
import Corvane

// The grid's last place: a spinner while the next page loads, a note while more pages
// exist, nothing once the last page is in. It requests nothing itself.
Item {
    id: root
    objectName: "catalogLoadMoreTile"

    property CatalogController controller
    readonly property string mode: !controller ? "none"
        : controller.loadingMore ? "loading"
        : controller.hasMore ? "more" : "none"

    BusyIndicator {
        objectName: "loadMoreSpinner"
        anchors.centerIn: parent
        width: 28
        height: 28
        running: root.mode === "loading"
        visible: running
    }

    Text {
        objectName: "loadMoreText"
        anchors.centerIn: parent
        visible: root.mode === "more"
        text: "Carregando mais..."
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
