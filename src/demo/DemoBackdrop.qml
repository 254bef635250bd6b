import QtQuick
import Corvane

// The illustrative catalogue behind every pre-home screen: a rotating hero with its
// picture and text, a look-alike top bar and a strip of cards.
Item {
    id: root

    readonly property color baseColor: "#080A10"
    property int heroIndex: 0
    property int rotationInterval: 7000
    readonly property var heroItems: DemoCatalog.heroItems
    readonly property var currentHero: heroItems[heroIndex % heroItems.length]

    Rectangle {
        anchors.fill: parent
        color: root.baseColor
    }

    DemoCrossFade {
        id: heroBackdrop
        objectName: "demoHeroBackdrop"
        anchors.fill: parent
        value: root.currentHero
        key: root.currentHero.backdropUrl
        duration: 620
        inEasing: Easing.OutCubic
        outEasing: Easing.InCubic
        delegate: DemoImage {
            url: parent && parent.value ? parent.value.backdropUrl : ""
            fit: Image.PreserveAspectCrop
            placeholderIcon: "movie_filter"
            scale: 1.08
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#AA080A10" }
            GradientStop { position: 0.42; color: "#44080A10" }
            GradientStop { position: 0.82; color: "#F4080A10" }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#FF080A10" }
            GradientStop { position: 0.24; color: "#9E080A10" }
            GradientStop { position: 0.72; color: "#00080A10" }
        }
    }

    DemoTopBar {
        id: topBar
        x: 22
        y: 18
        width: parent.width - 44
    }

    DemoCrossFade {
        id: heroText
        objectName: "demoHeroText"
        x: 22
        width: 620
        height: 210
        y: parent.height - 12 - 258 - height
        value: root.currentHero
        key: root.currentHero.title
        duration: 420
        delegate: Item {
            DemoHeroText {
                anchors.bottom: parent.bottom
                item: parent.parent && parent.parent.value ? parent.parent.value : ({})
            }
        }
    }

    DemoRows {
        objectName: "demoRows"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        height: 238
    }

    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Qt.rgba(1, 1, 1, 0.44)
        text: "Imagens meramente ilustrativas"
    }

    Timer {
        id: rotation
        objectName: "demoRotationTimer"
        interval: root.rotationInterval
        repeat: true
        running: true
        onTriggered: root.heroIndex = (root.heroIndex + 1) % root.heroItems.length
    }
}
