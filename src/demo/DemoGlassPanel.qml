import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane

// A frosted panel: what lies behind it blurred (sigma 18), a translucent dark fill, a thin
// light border and a soft shadow, all within rounded corners; the child sits inside the
// padding and is given the panel's inner width.
Item {
    id: root

    default property alias content: contentHolder.data
    property real radius: 24
    property real padding: 32
    property real horizontalPadding: padding
    property real verticalPadding: padding
    property real leftPadding: horizontalPadding
    property real rightPadding: horizontalPadding
    property real topPadding: verticalPadding
    property real bottomPadding: verticalPadding
    // The item to blur; found from the enclosing DemoShell when not given.
    property Item blurSource: null

    readonly property Item child: contentHolder.children.length > 0 ? contentHolder.children[0] : null
    readonly property Item effectiveBlurSource: blurSource ? blurSource : findShellBackdrop()

    implicitWidth: (child ? child.implicitWidth : 0) + leftPadding + rightPadding
    implicitHeight: (child ? child.implicitHeight : 0) + topPadding + bottomPadding

    property int _ancestry: 0
    onParentChanged: _ancestry++

    function findShellBackdrop() {
        void _ancestry
        for (let p = parent; p; p = p.parent) {
            if (p.backdropLayer !== undefined && p.backdropLayer !== null)
                return p.backdropLayer
        }
        return null
    }

    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 14
        anchors.bottomMargin: -14
        glowRadius: 28
        spread: 0.08
        cornerRadius: root.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    Item {
        id: glass
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: glass.width
                height: glass.height
                radius: root.radius
            }
        }

        // A half-size copy of what lies behind, blurred with half the sigma: the same look
        // as a full-size sigma-18 blur at a quarter of the cost.
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            live: true
            recursive: false
            sourceItem: root.effectiveBlurSource
            sourceRect: {
                void root.x; void root.y; void root.width; void root.height
                if (!sourceItem)
                    return Qt.rect(0, 0, 0, 0)
                const p = root.mapToItem(sourceItem, 0, 0)
                return Qt.rect(p.x, p.y, root.width, root.height)
            }
            textureSize: Qt.size(Math.max(1, Math.ceil(root.width / 2)), Math.max(1, Math.ceil(root.height / 2)))
        }

        GaussianBlur {
            anchors.fill: parent
            visible: root.effectiveBlurSource !== null
            source: behind
            deviation: 9
            radius: 18
            samples: 37
            transparentBorder: false
        }

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0x17 / 255, 0x1A / 255, 0x22 / 255, 0.78)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Item {
        id: contentHolder
        objectName: "glassPanelContent"
        x: root.leftPadding
        y: root.topPadding
        width: Math.max(0, root.width - root.leftPadding - root.rightPadding)
        height: Math.max(0, root.height - root.topPadding - root.bottomPadding)
    }

    Binding {
        target: root.child
        when: root.child !== null
        property: "width"
        value: contentHolder.width
        restoreMode: Binding.RestoreNone
    }
}
