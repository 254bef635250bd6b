pragma Singleton
import QtQuick

// The colours, shapes and fonts every screen shares.
QtObject {
    readonly property string appTitle: "Corvane"

    readonly property color accent: "#FF475B"
    readonly property color pageBackground: "#0E1016"
    readonly property color panel: "#20242E"
    readonly property color textPrimary: "#FFFFFF"
    readonly property color textSecondary: "#B3B6C2"

    readonly property color fieldFill: "#0A0C10"
    readonly property color fieldOutline: "#313540"
    readonly property color fieldOutlineFocused: "#FF475B"
    readonly property int fieldBorderWidth: 1
    readonly property int fieldRadius: 14

    readonly property int buttonRadius: 24

    readonly property int themeAnimationMs: 200

    // Segoe UI where the system has it, otherwise the free families of this platform.
    readonly property string fontFamily: {
        const families = Qt.fontFamilies()
        for (const name of ["Segoe UI", "DejaVu Sans", "Noto Sans"]) {
            if (families.indexOf(name) >= 0)
                return name
        }
        return "Sans Serif"
    }
    // Material icons, drawn from their ligature names ("close", "search").
    readonly property string iconFontFamily: "Material Icons"
}
