import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

// The small spinner under the hero while the page fetches the title again.
BusyIndicator {
    objectName: "subtleRefreshingIndicator"
    width: 28
    height: 28
    running: visible
    Material.accent: Theme.textSecondary
}
