#include "qml_env.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace corvane::test {

std::unique_ptr<QQmlApplicationEngine> makeQmlEngine() {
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
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    if (parent) {
        object->setParent(parent);
    }
    return object;
}

QObject* findByName(QObject* root, const QString& objectName) {
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == objectName) {
        return root;
    }
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findByName(child, objectName)) {
                return found;
            }
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findByName(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace corvane::test
