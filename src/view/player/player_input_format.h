#pragma once
// The player's time and speed texts for its QML: PlayerFormat.time(ms), PlayerFormat.speed(x).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace corvane {

class PlayerFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // m:ss, or h:mm:ss from an hour up.
    Q_INVOKABLE static QString time(double ms);
    static QString clock(qint64 ms);
    // 1x, 2x, 1.25x, 1.50x, 0.50x.
    Q_INVOKABLE static QString speed(double speed);
};

}  // namespace corvane
