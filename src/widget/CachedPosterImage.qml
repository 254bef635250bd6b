import QtQuick
import Corvane

// A picture read through the local image cache: skeleton while it is fetched, the image
// when it arrives, the placeholder when there is none. Only a new url or bucket (or a new
// size) reloads; the image is decoded off the UI thread at the size it is shown. The size
// travels in the image id, and the fit is applied by placing the image here: Qt reloads an
// Image on a change of fillMode between crop and fit.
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

    // The picture's scale in the box for the chosen fit.
    readonly property real fitScale: {
        const iw = image.implicitWidth
        const ih = image.implicitHeight
        if (iw <= 0 || ih <= 0)
            return 1
        switch (fit) {
        case Image.PreserveAspectFit: return Math.min(width / iw, height / ih)
        case Image.Pad: return 1
        default: return Math.max(width / iw, height / ih)
        }
    }

    Image {
        id: image
        objectName: "posterImage"
        readonly property bool stretched: root.fit === Image.Stretch
        width: stretched ? root.width : implicitWidth * root.fitScale
        height: stretched ? root.height : implicitHeight * root.fitScale
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        asynchronous: true
        cache: true
        smooth: true
        fillMode: Image.Stretch
        visible: status === Image.Ready
    }

    // Applied once the size has settled too, so creating or resizing asks for one decode.
    // A timer rather than a delayed Binding: a view that releases a delegate before the
    // delayed write lands would otherwise have the write run without a QML engine.
    readonly property string wantedSource: root.url.length > 0 && root.width > 0 && root.height > 0
        ? "image://cached/" + encodeURIComponent(root.bucket) + "/" + root.decodeSize.width + "x"
          + root.decodeSize.height + "/" + encodeURIComponent(root.url)
        : ""
    onWantedSourceChanged: settle.restart()
    Component.onCompleted: settle.restart()

    Timer {
        id: settle
        interval: 0
        onTriggered: image.source = root.wantedSource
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
