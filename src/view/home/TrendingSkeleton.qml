import QtQuick
import Corvane

// The banner while the trending list loads: a dark panel with three faint bars where the
// label, the title and the facts will be.
Rectangle {
    objectName: "trendingSkeleton"
    color: "#151820"

    Column {
        x: 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        spacing: 14
        Rectangle { width: 180; height: 14; radius: 7; color: Qt.rgba(1, 1, 1, 0.06) }
        Rectangle { width: 460; height: 44; radius: 10; color: Qt.rgba(1, 1, 1, 0.08) }
        Rectangle { width: 260; height: 16; radius: 8; color: Qt.rgba(1, 1, 1, 0.06) }
    }
}
