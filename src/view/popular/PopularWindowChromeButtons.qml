import QtQuick
import Corvane

// Minimise, maximise or restore, and close the popular screen (the window stays open).
Row {
    id: row

    property bool maximized: false
    signal minimizeRequested()
    signal toggleMaximizeRequested()
    signal closeRequested()

    spacing: 2

    PopularWindowChromeButton {
        objectName: "popularMinimizeButton"
        iconName: "remove"
        tip: "Minimizar"
        onClicked: row.minimizeRequested()
    }
    PopularWindowChromeButton {
        objectName: "popularMaximizeButton"
        iconName: row.maximized ? "filter_none" : "crop_square"
        tip: row.maximized ? "Restaurar" : "Maximizar"
        onClicked: row.toggleMaximizeRequested()
    }
    PopularWindowChromeButton {
        objectName: "popularCloseButton"
        iconName: "close"
        tip: "Fechar populares"
        danger: true
        onClicked: row.closeRequested()
    }
}
