/*
 * Compiles a QML body behind a fixed pair of imports, creates its root object and shows it in a
 * 1280x720 window with the focus on it. When compiling or creating fails, the returned Screen has
 * a null root and no window, so callers check root first; typeText and clickItem then send events
 * to that window.
 */
#pragma once
// Loads a piece of QML that uses the pre-home screens into a shown offscreen window.

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "qml_env.h"

namespace corvane::test {

struct Screen {
    // Members are destroyed in reverse order, so root goes before the window whose content item is
    // its visual parent.
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> root;

    QQuickItem* item(const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(root.get(), name));
    }
    QObject* object(const QString& name) const { return findByName(root.get(), name); }
};

inline Screen loadScreen(QQmlEngine& engine, const QByteArray& body) {
    Screen screen;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Corvane\n" + body,
                      QUrl(QStringLiteral("qrc:/test/Screen.qml")));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return screen;
    }
    screen.root.reset(component.create());
    if (!screen.root) {
        qWarning().noquote() << component.errorString();
        return screen;
    }
    screen.window = std::make_unique<QQuickWindow>();
    screen.window->resize(1280, 720);
    auto* item = qobject_cast<QQuickItem*>(screen.root.get());
    // This sets only the visual parent; root still owns the object. The body's outermost element
    // must therefore be an Item.
    item->setParentItem(screen.window->contentItem());
    item->setSize(QSizeF(1280, 720));
    screen.window->show();
    if (!QTest::qWaitForWindowExposed(screen.window.get())) {
        qWarning() << "window not exposed";
    }
    screen.window->requestActivate();
    item->forceActiveFocus();
    return screen;
}

// Types ASCII text into whatever holds the focus.
inline void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

inline void clickItem(QQuickWindow* window, QQuickItem* item) {
    // The centre is mapped to scene coordinates because the click goes to the window, which picks
    // the receiver by position.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

}  // namespace corvane::test
