import QtQuick
import Corvane

// The place of a similar title's card while there are none.
Item {
    objectName: "posterSkeletonCard"
    width: 182
    height: 260
    SkeletonBlock { anchors.fill: parent }
}
