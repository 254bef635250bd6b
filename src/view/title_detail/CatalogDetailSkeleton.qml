import QtQuick
import QtQuick.Controls
import Corvane

// The title page while its detail loads: the opener's picture of the title full-window
// under a dark layer, the way out, and the title over an indeterminate bar.
Item {
    id: root
    objectName: "detailSkeleton"

    property string title
    property string pictureUrl

    signal back()
    signal home()

    CachedPosterImage {
        objectName: "skeletonBackdrop"
        anchors.fill: parent
        url: root.pictureUrl
        bucket: "backdrops"
        fit: Image.PreserveAspectCrop
        placeholderIcon: "movie"
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.72)
    }

    CatalogDetailNavigationButtons {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        onBack: root.back()
        onHome: root.home()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 900)
        spacing: 24

        Text {
            objectName: "skeletonTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.title
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 40
            font.weight: Font.Black
        }
        ProgressBar {
            objectName: "skeletonProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 340
            indeterminate: true
        }
    }
}
