#pragma once
// A QML engine that sees the app's Corvane module, for offscreen UI tests.

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QVariantMap>
#include <memory>

#include "test_wait.h"

namespace corvane::test {

std::unique_ptr<QQmlApplicationEngine> makeQmlEngine();

// Creates a component of the Corvane module by type name ("AppEmptyState") with initial
// properties; returns nullptr and prints the errors when it fails.
QObject* createComponent(QQmlEngine& engine, const QString& typeName,
                         const QVariantMap& properties = {}, QObject* parent = nullptr);

// Finds a descendant by objectName (items and plain objects alike).
QObject* findByName(QObject* root, const QString& objectName);

// An item that has just appeared is laid out on the next frame: true once two frames in a
// row show it at the same place and size, so a click lands on it.
inline bool staysPut(QQuickWindow* window, QQuickItem* item) {
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    const auto place = [item] {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    qsizetype seen = 0;
    QRectF last = place();
    window->update();
    return QTest::qWaitFor(
        [&] {
            if (frames.size() == seen) {
                window->update();
                return false;
            }
            seen = frames.size();
            const QRectF now = place();
            const bool still = seen > 1 && now == last;
            last = now;
            return still;
        },
        kWaitMs);
}

}  // namespace corvane::test
