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
    // Rounds the picture's top corners (a cropped fill only): the picture is cut to the
    // box's proportions and rounded as it is decoded, so nothing masks it on screen.
    property int topCornerRadius: 0
    // Rounds all four corners the same way (and the waiting and placeholder boxes with
    // them): a picture standing alone, drawn with no mask or layer over it.
    property int cornerRadius: 0
    // What lies behind the corners; an opaque colour keeps the picture opaque, which the
    // scene draws without blending.
    property color cornerFill: "transparent"
    // A line one unit wide along the inside of the rounded picture (with an opaque
    // cornerFill): a card's border, blended in as the picture is decoded.
    property color edgeColor: "transparent"
    readonly property bool cornersRounded: (topCornerRadius > 0 || cornerRadius > 0)
        && fit === Image.PreserveAspectCrop
    readonly property bool edgeDrawn: cornersRounded && cornerFill.a === 1 && edgeColor.a > 0
    readonly property string cornerPart: !cornersRounded ? ""
        : (cornerRadius > 0 ? "/R" + cornerRadius : "/r" + topCornerRadius)
          + (cornerFill.a === 1 ? "-" + cornerFill.toString().slice(1, 7) : "")
          + (edgeDrawn ? "-" + argbHex(edgeColor) : "")

    function argbHex(c) {
        const pair = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return pair(c.a) + pair(c.r) + pair(c.g) + pair(c.b)
    }

    // "none", "loading", "ready" or "failed"
    readonly property string phase: url.length === 0 ? "none"
        : image.status === Image.Ready ? "ready"
        : image.status === Image.Error ? "failed"
        : "loading"
    readonly property bool loading: phase === "loading"

    // The box in whole pixels: the picture is decoded to cover exactly this.
    readonly property size decodeSize: Qt.size(Math.ceil(width), Math.ceil(height))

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

    // A picture decoded to cover the box (at most a pixel over in the direction it fills) is
    // shown at its own size, centred and cut to the box by the image itself: nothing to clip.
    // Any other (smaller than the box, or decoded for an older size) is scaled into place,
    // and clipped only when it then overflows the box.
    readonly property bool covering: fit === Image.PreserveAspectCrop
        && image.implicitWidth >= width && image.implicitHeight >= height
        && Math.min(image.implicitWidth - width, image.implicitHeight - height) < 1

    clip: !covering && (image.width > width + 0.5 || image.height > height + 0.5)

    Image {
        id: image
        objectName: "posterImage"
        readonly property bool filling: root.covering || root.fit === Image.Stretch
        width: filling ? root.width : implicitWidth * root.fitScale
        height: filling ? root.height : implicitHeight * root.fitScale
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        asynchronous: true
        cache: true
        smooth: true
        // Neither mode is a crop or a fit to Qt, so switching between them reloads nothing.
        fillMode: root.covering ? Image.Pad : Image.Stretch
        visible: status === Image.Ready
    }

    readonly property string wantedSource: root.url.length > 0 && root.width > 0 && root.height > 0
        ? "image://cached/" + encodeURIComponent(root.bucket) + "/" + root.decodeSize.width + "x"
          + root.decodeSize.height + root.cornerPart + "/" + encodeURIComponent(root.url)
        : ""
    property bool created: false

    // The first ask goes out as soon as the item is complete: its box has its size by then
    // wherever its parent sizes it by bindings (a card does), so it is asked once, at that
    // size. Later changes wait for the turn's other changes (a resize moves width and height
    // one after the other) through a timer rather than a delayed Binding: a view that
    // releases a delegate before the delayed write lands would otherwise have the write run
    // without a QML engine.
    Component.onCompleted: {
        created = true
        image.source = wantedSource
    }
    onWantedSourceChanged: {
        if (created)
            settle.restart()
    }

    Timer {
        id: settle
        interval: 0
        onTriggered: image.source = root.wantedSource
    }

    Loader {
        objectName: "posterSkeleton"
        anchors.fill: parent
        active: root.phase === "loading"
        sourceComponent: PosterImageSkeleton { radius: root.cornerRadius }
    }

    Loader {
        objectName: "posterPlaceholder"
        anchors.fill: parent
        active: root.phase === "none" || root.phase === "failed"
        sourceComponent: PosterImagePlaceholder {
            icon: root.placeholderIcon
            radius: root.cornerRadius
        }
    }
}
