import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Corvane

// The popular screen: a translucent app bar over one vertical list of the gateway's
// popular shelves. Logic lives in PopularViewState; this file lays out and binds.
FocusScope {
    id: root
    objectName: "popularView"

    property var session
    property Navigator navigator
    // Tests shorten the wait before the scroll hint.
    property int hintDelay: 5000

    readonly property alias viewState: viewState
    readonly property alias list: list
    readonly property real barHeight: 70
    readonly property PopularController controller: viewState.controller
    readonly property var listEntries: PopularLayout.listEntries(controller.sections)
    // Shown sections stay whatever a later load or error says.
    readonly property string bodyMode: {
        if (controller.loading && controller.sectionCount === 0)
            return "loading"
        if (controller.hasError && controller.sectionCount === 0)
            return "error"
        if (!controller.hasItems)
            return "empty"
        return "list"
    }

    PopularViewState {
        id: viewState
        session: root.session
        navigator: root.navigator
        hintDelay: root.hintDelay
        list: list
    }

    Component.onCompleted: viewState.start()

    LinearGradient {
        anchors.fill: parent
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: "#111219" }
            GradientStop { position: 0.5; color: "#0B0D12" }
            GradientStop { position: 1; color: "#171014" }
        }
    }

    AppLoadingState {
        objectName: "popularLoadingState"
        anchors.centerIn: parent
        visible: root.bodyMode === "loading"
    }
    AppErrorState {
        objectName: "popularErrorState"
        anchors.fill: parent
        anchors.topMargin: root.barHeight
        visible: root.bodyMode === "error"
        title: "Algo deu errado"
        message: root.controller.error
        icon: "error_outline"
        onRetry: viewState.retry()
    }
    AppEmptyState {
        objectName: "popularEmptyState"
        anchors.fill: parent
        anchors.topMargin: root.barHeight
        visible: root.bodyMode === "empty"
        title: "Nada em alta por enquanto"
        message: "O cache popular sera preenchido pelo worker diario do TMDb."
        icon: "local_fire_department"
    }

    ListView {
        id: list
        objectName: "popularList"
        anchors.fill: parent
        visible: root.bodyMode === "list"
        focus: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.bodyMode === "list" ? root.listEntries : []

        ScrollBar.vertical: ScrollBar {
            topPadding: root.barHeight
        }

        onMovementStarted: viewState.noteUserScroll()
        onContentYChanged: viewState.noteOffset(contentY - originY)

        header: Column {
            width: list.width
            Item {
                width: 1
                height: 104
            }
            PopularIntro {
                x: 26
                width: parent.width - 52
                itemCount: PopularLayout.itemCount(root.controller.sections)
            }
            Item {
                width: 1
                height: 34
            }
        }

        // One shelf header or one row of cards; a shelf's last row keeps 32 px below it.
        delegate: Item {
            id: entry
            required property var modelData
            width: list.width
            height: (body.item ? body.item.height : 0) + (modelData.last ? 32 : 0)

            Loader {
                id: body
                x: 26
                width: entry.width - 52
                sourceComponent: entry.modelData.kind === "header" ? headerEntry : rowEntry
            }
            Component {
                id: headerEntry
                PopularSection {
                    width: body.width
                    section: entry.modelData.section
                }
            }
            Component {
                id: rowEntry
                PopularCardsRow {
                    width: body.width
                    sizes: entry.modelData.sizes
                    items: entry.modelData.items
                    actions: viewState
                }
            }
        }
    }

    // The app bar: the list scrolls under it, blurred.
    Item {
        id: appBar
        objectName: "popularAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.barHeight
        clip: true

        // The blurred copy covers the sharp list beneath it.
        Rectangle {
            anchors.fill: parent
            color: "#111219"
            visible: list.visible
        }
        ShaderEffectSource {
            id: barBackdrop
            anchors.fill: parent
            sourceItem: list
            sourceRect: Qt.rect(0, 0, appBar.width, appBar.height)
            visible: false
            live: true
        }
        FastBlur {
            anchors.fill: parent
            source: barBackdrop
            radius: 36
            visible: list.visible
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.64)
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }

        // Dragging the bar anywhere but on a control moves the window.
        MouseArea {
            objectName: "popularDragArea"
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            PopularHomeButton {
                anchors.verticalCenter: parent.verticalCenter
                onClicked: viewState.close()
            }
            Item {
                width: 18
                height: 1
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "local_fire_department"
                size: 24
                color: Theme.accent
            }
            Item {
                width: 10
                height: 1
            }
            Text {
                objectName: "popularTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "Em alta no TMDb"
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Black
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter

            PopularProfilePill {
                anchors.verticalCenter: parent.verticalCenter
                label: viewState.profileLabel
                avatarUrl: viewState.avatarUrl
            }
            PopularWindowChromeButtons {
                anchors.verticalCenter: parent.verticalCenter
                maximized: viewState.windowMaximized
                onMinimizeRequested: viewState.minimizeWindow()
                onToggleMaximizeRequested: viewState.toggleMaximizeWindow()
                onCloseRequested: viewState.close()
            }
        }
    }
}
