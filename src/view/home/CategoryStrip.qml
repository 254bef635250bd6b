import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Corvane

// "Tudo", "Favoritos", "Novidades" and the type's categories with their totals. A press held
// on a category chip drags it to a new place; a plain drag scrolls the strip; Escape during a
// drag puts the old order back.
FocusScope {
    id: strip
    objectName: "categoryStrip"

    property CatalogController controller
    property HomeController home
    // The page's scroll view, for the vertical wheel.
    property Flickable page
    // How long a press must be held before a chip can be dragged.
    property int holdInterval: 500

    signal categoryChosen(var name)
    signal favoritesChosen()
    signal noveltiesChosen()

    readonly property alias stripState: stripState
    readonly property alias list: list
    readonly property bool dragging: dragState.active
    readonly property bool loading: controller ? controller.loadingCategories : false

    height: 46

    CategoryStripState {
        id: stripState
        controller: strip.controller
        home: strip.home
        onFocusRequested: strip.forceActiveFocus()
        // A new list generation ends the drag under way.
        onListGenerationChanged: dragState.active = false
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && !event.isAutoRepeat)
            stripState.handleEscape()
        event.accepted = false
    }

    BusyIndicator {
        objectName: "categoryStripSpinner"
        visible: strip.loading
        running: visible
        width: 22
        height: 22
        anchors.verticalCenter: parent.verticalCenter
    }

    // The drag under way: the entry it started from and where the pointer grabbed it.
    QtObject {
        id: dragState
        property bool active: false
        property int from: -1
        property real grabOffset: 0
        property string label
        property bool selected
        // The pointer, in the strip, while the drag runs.
        property real pointerX: 0
    }

    // A chip held within this distance of either end scrolls the strip under it, so every
    // place can be reached in a strip wider than the window.
    readonly property real edgeZone: 48
    readonly property int edgeDirection: {
        if (!dragState.active)
            return 0
        const left = list.originX - list.leftMargin
        const right = list.originX + list.contentWidth + list.rightMargin - list.width
        if (dragState.pointerX < edgeZone && list.contentX > left + 0.5)
            return -1
        if (dragState.pointerX > width - edgeZone && list.contentX < right - 0.5)
            return 1
        return 0
    }
    Timer {
        objectName: "categoryEdgeScroll"
        interval: 16
        repeat: true
        running: strip.edgeDirection !== 0
        onTriggered: {
            const left = list.originX - list.leftMargin
            const right = Math.max(left, list.originX + list.contentWidth + list.rightMargin - list.width)
            // Faster the deeper the pointer is in the zone: 2 to 14 px a tick.
            const depth = strip.edgeDirection < 0 ? strip.edgeZone - dragState.pointerX
                                                  : dragState.pointerX - (strip.width - strip.edgeZone)
            const step = 2 + 12 * Math.max(0, Math.min(1, depth / strip.edgeZone))
            list.contentX = Math.max(left, Math.min(right, list.contentX + strip.edgeDirection * step))
        }
    }

    // The gap before which a drop at x (in the strip) lands, counting the dragged entry.
    function dropIndexAt(x) {
        const contentX = list.contentX + x
        let gap = 0
        for (let i = 0; i < list.count; ++i) {
            const entry = list.itemAtIndex(i)
            if (entry && entry.x + entry.chipWidth / 2 < contentX)
                gap = i + 1
        }
        return gap
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors.fill: parent
        visible: !strip.loading
        orientation: ListView.Horizontal
        spacing: 0
        clip: true
        interactive: !dragState.active
        boundsBehavior: Flickable.StopAtBounds
        model: strip.loading ? 0 : stripState.categories.length + 3
        cacheBuffer: 2000

        delegate: Item {
            id: entry
            required property int index
            readonly property bool fixed: index < 3
            readonly property var category: fixed ? null : stripState.categories[index - 3]
            readonly property string label: index === 0 ? "Tudo"
                : index === 1 ? "Favoritos"
                : index === 2 ? "Novidades"
                : (category ? category.name + " (" + category.total + ")" : "")
            readonly property bool selected: !strip.controller ? false
                : index === 0 ? strip.controller.category === null && !strip.controller.favoritesOnly && !strip.controller.noveltiesOnly
                : index === 1 ? strip.controller.favoritesOnly
                : index === 2 ? strip.controller.noveltiesOnly
                : (category !== null && strip.controller.category === category.name)
            readonly property real chipWidth: chip.width
            objectName: index === 0 ? "category-static-all"
                : index === 1 ? "category-static-favorites"
                : index === 2 ? "category-static-novelties"
                : "category-" + (category ? category.name : "")

            width: chip.width + 20
            height: list.height

            CategoryChip {
                id: chip
                objectName: "categoryChip"
                anchors.verticalCenter: parent.verticalCenter
                label: entry.label
                selected: entry.selected
                draggable: !entry.fixed
                opacity: dragState.active && dragState.from === entry.index ? 0.35 : 1
            }

            MouseArea {
                id: area
                anchors.fill: chip
                cursorShape: entry.fixed ? Qt.PointingHandCursor
                           : (dragState.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor)
                pressAndHoldInterval: strip.holdInterval
                preventStealing: dragState.active
                property bool dragged: false

                onPressed: dragged = false
                onPressAndHold: (mouse) => {
                    if (entry.fixed)
                        return
                    dragged = true
                    dragState.from = entry.index
                    dragState.label = entry.label
                    dragState.selected = entry.selected
                    dragState.grabOffset = mouse.x
                    const at = area.mapToItem(strip, mouse.x, mouse.y)
                    proxy.x = at.x - mouse.x
                    dragState.pointerX = at.x
                    dragState.active = true
                    stripState.startReorder(entry.index)
                }
                onPositionChanged: (mouse) => {
                    if (!dragState.active)
                        return
                    const at = area.mapToItem(strip, mouse.x, mouse.y)
                    proxy.x = at.x - dragState.grabOffset
                    dragState.pointerX = at.x
                }
                onReleased: (mouse) => {
                    if (!dragged)
                        return
                    dragged = false
                    const at = area.mapToItem(strip, mouse.x, mouse.y)
                    const from = dragState.from
                    dragState.active = false
                    stripState.reorder(from, strip.dropIndexAt(at.x))
                    stripState.endReorder(from)
                }
                onCanceled: {
                    if (dragged) {
                        dragged = false
                        dragState.active = false
                    }
                }
                onClicked: {
                    if (dragged)
                        return
                    if (entry.index === 0)
                        strip.categoryChosen(null)
                    else if (entry.index === 1)
                        strip.favoritesChosen()
                    else if (entry.index === 2)
                        strip.noveltiesChosen()
                    else
                        strip.categoryChosen(entry.category.name)
                }
            }
        }
    }

    HomeWheelRouter {
        anchors.fill: list
        list: list
        page: strip.page
    }

    // The dragged chip, a little larger, with an accent glow.
    Item {
        id: proxy
        objectName: "categoryDragProxy"
        visible: dragState.active
        width: proxyChip.width
        height: proxyChip.height
        anchors.verticalCenter: parent.verticalCenter
        z: 10
        property real t: dragState.active ? 1 : 0
        Behavior on t { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        scale: 1 + 0.04 * t

        RectangularGlow {
            anchors.fill: proxyChip
            glowRadius: 18
            spread: 0.1
            cornerRadius: 8 + glowRadius
            color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.24 * proxy.t)
        }
        CategoryChip {
            id: proxyChip
            label: dragState.label
            selected: dragState.selected
            draggable: true
        }
    }
}
