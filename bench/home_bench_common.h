#pragma once
// What the benchmarks that drive the app's own home share: a frameless window that opens
// the home for a signed-in session in the app's navigator, and a lookup of items by name.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <chrono>
#include <cstdio>
#include <memory>

#include "model/auth_session_model.h"
#include "platform/window_shell.h"
#include "service/desktop/cached_image_provider.h"
#include "test_env.h"
#include "view/shell/navigator.h"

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

// The home host window with its engine, made for a signed-in session, and the items the
// benchmarks drive; `url` names the window's QML in messages.
struct HomeShell {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    CachedImageProvider* provider = nullptr;
    QQuickItem* host = nullptr;
    Navigator* navigator = nullptr;
    QQuickItem* home = nullptr;
    QQuickItem* grid = nullptr;
};

inline HomeShell openHomeShell(const AuthSessionModel& session, const char* url) {
    HomeShell shell;
    shell.engine = std::make_unique<QQmlApplicationEngine>();
    shell.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    shell.provider = installImageProviders(*shell.engine);
    QQmlComponent component(shell.engine.get());
    component.setData(kHomeHostQml, QUrl(QString::fromLatin1(url)));
    QObject* root = component.createWithInitialProperties(
        {{QStringLiteral("session"), QVariant::fromValue(session)}});
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return shell;
    }
    shell.window = qobject_cast<QQuickWindow*>(root);
    if (auto* ws = WindowShell::instance()) {
        ws->setWindow(shell.window);
    }
    shell.host = findItem(shell.window->contentItem(), QStringLiteral("host"));
    shell.navigator = shell.host ? shell.host->property("navigator").value<Navigator*>() : nullptr;
    test::waitUntil([&] { return shell.host && findItem(shell.host, QStringLiteral("homeView")); },
                    std::chrono::seconds(5));
    shell.home = findItem(shell.host, QStringLiteral("homeView"));
    shell.grid = findItem(shell.home, QStringLiteral("catalogGrid"));
    return shell;
}

}  // namespace corvane::bench
