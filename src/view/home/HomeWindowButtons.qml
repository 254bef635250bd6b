import QtQuick
import Corvane

// Minimise, maximise or restore, close.
Row {
    id: row

    property bool maximized: false
    signal minimizeRequested()
    signal toggleMaximizeRequested()
    signal closeRequested()

    spacing: 2

    HomeWindowButton {
        objectName: "minimizeButton"
        iconName: "remove"
        tip: "Minimizar"
        onClicked: row.minimizeRequested()
    }
    HomeWindowButton {
        objectName: "maximizeButton"
        iconName: row.maximized ? "filter_none" : "crop_square"
        tip: row.maximized ? "Restaurar" : "Maximizar"
        onClicked: row.toggleMaximizeRequested()
    }
    HomeWindowButton {
        objectName: "closeButton"
        iconName: "close"
        tip: "Fechar"
        danger: true
        onClicked: row.closeRequested()
    }
}
