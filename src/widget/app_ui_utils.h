#pragma once
// UI helpers shared by the screens (the file is not named ui_*: that prefix is uic's).
// UiUtils.snackbar(item, text) shows text through the message host of the page that holds item: the
// nearest ancestor with a "snackbarHost" property (AppSnackbarHost), one per page.

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace corvane {

class UiUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static UiUtils* create(QQmlEngine*, QJSEngine*);

    // Whether a host took the message.
    Q_INVOKABLE static bool snackbar(QQuickItem* context, const QString& text);
    // The host of the page that holds context, if any.
    static QObject* snackbarHostFor(QQuickItem* context);

private:
    using QObject::QObject;
};

}  // namespace corvane
