#pragma once
// A QML engine that sees the app's Corvane module, for offscreen UI tests.

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace corvane::test {

std::unique_ptr<QQmlApplicationEngine> makeQmlEngine();

// Creates a component of the Corvane module by type name ("AppEmptyState") with initial
// properties; returns nullptr and prints the errors when it fails.
QObject* createComponent(QQmlEngine& engine, const QString& typeName,
                         const QVariantMap& properties = {}, QObject* parent = nullptr);

// Finds a descendant by objectName (items and plain objects alike).
QObject* findByName(QObject* root, const QString& objectName);

}  // namespace corvane::test
