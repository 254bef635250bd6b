import QtQuick
import Corvane

// A still block in the dark panel colour: the body of a placeholder card.
Rectangle {
    objectName: "skeletonBlock"
    radius: 14
    color: Theme.panel
}
