#pragma once
// Helpers the catalogue tests share: reading a gadget's properties by name, and running a
// service task to an outcome that a table can compare.

#include <QMetaProperty>
#include <QString>
#include <QTest>
#include <QVariant>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "utils/json_read.h"

namespace corvane::test {

template <typename Model>
QVariant gadgetProperty(const Model& model, const char* name) {
    const QMetaObject& meta = Model::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    if (index < 0) {
        return QVariant(QStringLiteral("<no property %1>").arg(QLatin1String(name)));
    }
    return meta.property(index).readOnGadget(&model);
}

// Same value: both null, or equal numbers (of any numeric type), or equal texts and flags.
inline bool sameValue(const QVariant& actual, const QVariant& expected) {
    if (expected.isNull() || actual.isNull()) {
        return expected.isNull() == actual.isNull();
    }
    if (expected.typeId() == QMetaType::Bool || actual.typeId() == QMetaType::Bool) {
        return expected.typeId() == actual.typeId() && expected.toBool() == actual.toBool();
    }
    if (expected.typeId() == QMetaType::QString || actual.typeId() == QMetaType::QString) {
        return expected.typeId() == actual.typeId() && expected.toString() == actual.toString();
    }
    // A whole number must come back whole: 3.5 read as a count is 3, not 3.5.
    const bool expectWhole =
        expected.typeId() == QMetaType::Int || expected.typeId() == QMetaType::LongLong;
    const bool actualWhole =
        actual.typeId() == QMetaType::Int || actual.typeId() == QMetaType::LongLong;
    return expectWhole == actualWhole && expected.toDouble() == actual.toDouble();
}

// Checks every "field" -> value of expected against the model's properties.
template <typename Model>
void checkFields(const Model& model, const QVariantMap& expected) {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = gadgetProperty(model, it.key().toLatin1().constData());
        QVERIFY2(sameValue(actual, it.value()),
                 qPrintable(QStringLiteral("%1: got %2 (%3), expected %4 (%5)")
                                .arg(it.key(), actual.toString(),
                                     QString::fromLatin1(actual.typeName()), it.value().toString(),
                                     QString::fromLatin1(it.value().typeName()))));
    }
}

inline Json parse(const QString& text) {
    return Json::parse(text.toStdString());
}

// The result of a task as one text: its summary, "type-error" or "api: <message>".
template <typename T>
QString outcome(QCoro::Task<T> task, std::function<QString(const T&)> summary) {
    try {
        return summary(runTask(std::move(task)));
    } catch (const JsonTypeError&) {
        return QStringLiteral("type-error");
    } catch (const ApiException& e) {
        return QStringLiteral("api: ") + e.message();
    }
}

inline QString outcomeVoid(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
        return QStringLiteral("done");
    } catch (const JsonTypeError&) {
        return QStringLiteral("type-error");
    } catch (const ApiException& e) {
        return QStringLiteral("api: ") + e.message();
    }
}

// Runs a task; gives its value, or nothing with the failure's text in error.
template <typename T>
std::optional<T> tryValue(QCoro::Task<T> task, QString* error) {
    try {
        return runTask(std::move(task));
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

}  // namespace corvane::test
