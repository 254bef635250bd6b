import QtQuick
import Corvane

// A demo picture: skeleton until its first frame, placeholder when it cannot be had; a
// picture that is ready at once shows without the skeleton.
Item {
    id: root

    property string url
    property int fit: Image.PreserveAspectCrop
    property string placeholderIcon: "movie"

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        fillMode: root.fit
        sourceSize: Qt.size(Math.ceil(root.width / 32) * 32, Math.ceil(root.height / 32) * 32)
        source: root.width > 0 && root.height > 0 ? root.url : ""
        visible: status === Image.Ready
    }

    Loader {
        anchors.fill: parent
        active: image.status === Image.Loading || image.status === Image.Null
        sourceComponent: DemoImageSkeleton {}
    }

    Loader {
        anchors.fill: parent
        active: image.status === Image.Error
        sourceComponent: DemoImagePlaceholder { icon: root.placeholderIcon }
    }
}
