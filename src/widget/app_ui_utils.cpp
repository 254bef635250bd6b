/*
 * Finds the message host nearest to an item by walking up its visual parents, and invokes that
 * host's "show" by name.
 */
#include "widget/app_ui_utils.h"

#include <QVariant>

namespace corvane {

UiUtils* UiUtils::create(QQmlEngine*, QJSEngine*) {
    return new UiUtils();
}

QObject* UiUtils::snackbarHostFor(QQuickItem* context) {
    for (QQuickItem* item = context; item; item = item->parentItem()) {
        // An item without the property yields an invalid variant, hence a null pointer, and the
        // walk goes on.
        const QVariant host = item->property("snackbarHost");
        if (auto* object = host.value<QObject*>()) {
            return object;
        }
    }
    return nullptr;
}

bool UiUtils::snackbar(QQuickItem* context, const QString& text) {
    QObject* host = snackbarHostFor(context);
    if (!host) {
        return false;
    }
    return QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QVariant(text)));
}

}  // namespace corvane
