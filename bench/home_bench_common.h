#pragma once
// What the benchmarks that drive the app's own home share: a frameless window that opens
// the home for a signed-in session in the app's navigator, and a lookup of items by name.
#include <QQuickItem>
#include <QString>

namespace corvane::bench {

inline const char* kHomeHostQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

ApplicationWindow {
    property var session
    property alias navigator: host.navigator
    width: 1600
    height: 900
    visible: true
    color: Theme.pageBackground
    flags: Qt.Window | Qt.FramelessWindowHint
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.textPrimary
    font.family: Theme.fontFamily
    NavigatorHost {
        id: host
        objectName: "host"
        anchors.fill: parent
        focus: true
        initialComponent: "HomeView"
        initialProperties: ({ session: session })
    }
}
)";

// The first item named `name` at or below `root`, depth first.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (auto* child : root->childItems()) {
        if (auto* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace corvane::bench
