#pragma once
// The modes' texts and their order for QML: AspectRatioModeInfo.label(mode) and friends. A
// value that is no mode gets empty texts and a warning rather than some other mode's words.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class AspectRatioModeInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The modes as numbers, in the order the choice is offered.
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)

public:
    using QObject::QObject;

    static QVariantList modes();
    Q_INVOKABLE static QString label(int mode);
    Q_INVOKABLE static QString description(int mode);
    Q_INVOKABLE static QString icon(int mode);
};

}  // namespace corvane
