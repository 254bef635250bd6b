import QtQuick
import Corvane

// A picture read through the local image cache: skeleton while it is fetched, the image
// when it arrives, the placeholder when there is none. Only a new url or bucket reloads;
// the image is decoded off the UI thread at the size it is shown.
Item {
    id: root

    property string url
    property string bucket: "posters"
    property int fit: Image.PreserveAspectCrop
    property string placeholderIcon: "movie"

    // "none", "loading", "ready" or "failed"
    readonly property string phase: url.length === 0 ? "none"
        : image.status === Image.Ready ? "ready"
        : image.status === Image.Error ? "failed"
        : "loading"
    readonly property bool loading: phase === "loading"

    clip: true

    // The decode size follows the box but only in whole steps, so small layout moves do
    // not ask for a new decode.
    readonly property size decodeSize: Qt.size(Math.ceil(width / 16) * 16, Math.ceil(height / 16) * 16)

    Image {
        id: image
        objectName: "posterImage"
        anchors.fill: parent
        asynchronous: true
        cache: true
        smooth: true
        fillMode: root.fit
        sourceSize: root.decodeSize
        source: root.url.length > 0 && root.width > 0 && root.height > 0
            ? "image://cached/" + encodeURIComponent(root.bucket) + "/" + encodeURIComponent(root.url)
            : ""
        visible: status === Image.Ready
    }

    Loader {
        objectName: "posterSkeleton"
        anchors.fill: parent
        active: root.phase === "loading"
        sourceComponent: PosterImageSkeleton {}
    }

    Loader {
        objectName: "posterPlaceholder"
        anchors.fill: parent
        active: root.phase === "none" || root.phase === "failed"
        sourceComponent: PosterImagePlaceholder { icon: root.placeholderIcon }
    }
}
