/*
 * Builds the QML engine for UI tests, creates single components in it and searches the resulting
 * object trees. createComponent needs an engine that can resolve the Corvane import, which
 * makeQmlEngine sets up.
 */
#include "qml_env.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QSet>

// A statically linked plugin has to be referenced by name, or the import of its module fails at
// run time.
Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace corvane::test {

std::unique_ptr<QQmlApplicationEngine> makeQmlEngine() {
    // The style must be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    return engine;
}

QObject* createComponent(QQmlEngine& engine, const QString& typeName, const QVariantMap& properties,
                         QObject* parent) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Corvane\n" + typeName.toUtf8() + " {}\n",
                      QUrl(QStringLiteral("qrc:/test/") + typeName + QStringLiteral(".qml")));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // Initial properties are set before creation completes, so required properties and first
    // bindings already see them.
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // This sets the owner, not the visual parent. Without a parent the caller has to delete the
    // object.
    if (parent) {
        object->setParent(parent);
    }
    return object;
}

namespace {

// A QML item is usually both a visual child and a plain child of its parent: each object
// is searched once, or every level would search the levels under it twice over.
QObject* findByNameOnce(QObject* root, const QString& objectName, QSet<QObject*>& seen) {
    if (!root || seen.contains(root)) {
        return nullptr;
    }
    seen.insert(root);
    if (root->objectName() == objectName) {
        return root;
    }
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findByNameOnce(child, objectName, seen)) {
                return found;
            }
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findByNameOnce(child, objectName, seen)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// Depth first, starting with root itself and taking visual children before plain ones; the first
// match wins, and a null root gives nullptr.
QObject* findByName(QObject* root, const QString& objectName) {
    QSet<QObject*> seen;
    return findByNameOnce(root, objectName, seen);
}

}  // namespace corvane::test
