import QtQuick
import Corvane

// The place of a person card while the title has no listed people.
Item {
    objectName: "personSkeletonCard"
    width: 150
    height: 260
    SkeletonBlock { anchors.fill: parent }
}
