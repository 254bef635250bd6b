#pragma once
// A QML engine that sees the app's Corvane module, for offscreen UI tests.

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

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
// `find` gives the item on each frame, for an item a view may make anew meanwhile.
inline bool staysPut(QQuickWindow* window, const std::function<QQuickItem*()>& find) {
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    // None while there is no item: no item never stands still.
    const auto place = [&find]() -> std::optional<QRectF> {
        QQuickItem* item = find();
        if (!item) {
            return std::nullopt;
        }
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    qsizetype seen = 0;
    std::optional<QRectF> last = place();
    window->update();
    return QTest::qWaitFor(
        [&] {
            if (frames.size() == seen) {
                window->update();
                return false;
            }
            seen = frames.size();
            const std::optional<QRectF> now = place();
            const bool still = seen > 1 && now && now == last;
            last = now;
            return still;
        },
        kWaitMs);
}

inline bool staysPut(QQuickWindow* window, QQuickItem* item) {
    return staysPut(window, [item] { return item; });
}

}  // namespace corvane::test
