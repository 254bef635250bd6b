#pragma once
// The kinds of a short feedback line, each with its own icon and colour.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace AppFeedbackKind {
Q_NAMESPACE
QML_ELEMENT

enum Kind { Success, Error, Warning, Info };
Q_ENUM_NS(Kind)

}  // namespace AppFeedbackKind
