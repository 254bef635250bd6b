#include "utils/json_read.h"

#include <cmath>
#include <limits>

namespace corvane::json {

namespace {

[[noreturn]] void fail(std::string_view key, const Json& value, const char* expected) {
    throw JsonTypeError("\"" + std::string(key) + "\" is " + typeName(value) + ", expected " +
                        expected);
}

[[noreturn]] void outOfRange(std::string_view key) {
    throw JsonTypeError("\"" + std::string(key) + "\" is a number out of range");
}

// A whole number from any JSON number, truncated toward zero. Values that do not fit in
// 64 bits (a large unsigned, a real at or beyond 2^63, an infinity) fail: casting them
// would be undefined.
qint64 truncated(std::string_view key, const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            outOfRange(key);
        }
        return static_cast<qint64>(u);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    const double d = std::trunc(value.get<double>());
    // Written so that NaN, failing every comparison, fails too.
    if (!(d >= -0x1p63 && d < 0x1p63)) {
        outOfRange(key);
    }
    return static_cast<qint64>(d);
}

}  // namespace

const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) {
        return nullptr;
    }
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string typeName(const Json& value) {
    if (value.is_number()) {
        return "number";
    }
    return value.type_name();
}

std::optional<QString> optText(const Json& obj, std::string_view key) {
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, *value, "string");
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

QString text(const Json& obj, std::string_view key, const QString& fallback) {
    return optText(obj, key).value_or(fallback);
}

std::optional<qint64> optInt(const Json& obj, std::string_view key) {
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        fail(key, *value, "number");
    }
    return truncated(key, *value);
}

qint64 integer(const Json& obj, std::string_view key, qint64 fallback) {
    return optInt(obj, key).value_or(fallback);
}

qint64 requiredInt(const Json& obj, std::string_view key) {
    auto value = optInt(obj, key);
    if (!value) {
        throw JsonTypeError("\"" + std::string(key) + "\" is required");
    }
    return *value;
}

std::optional<double> optReal(const Json& obj, std::string_view key) {
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        fail(key, *value, "number");
    }
    const double d = value->get<double>();
    if (!std::isfinite(d)) {
        outOfRange(key);
    }
    return d;
}

double real(const Json& obj, std::string_view key, double fallback) {
    return optReal(obj, key).value_or(fallback);
}

bool flag(const Json& obj, std::string_view key) {
    const Json* value = member(obj, key);
    return value && value->is_boolean() && value->get<bool>();
}

const Json* optObject(const Json& obj, std::string_view key) {
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return nullptr;
    }
    if (!value->is_object()) {
        fail(key, *value, "object");
    }
    return value;
}

const Json& requiredObject(const Json& obj, std::string_view key) {
    const Json* value = optObject(obj, key);
    if (!value) {
        throw JsonTypeError("\"" + std::string(key) + "\" is required");
    }
    return *value;
}

const Json& expectObject(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        fail(what, value, "object");
    }
    return value;
}

QList<QString> textList(const Json& obj, std::string_view key) {
    QList<QString> out;
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return out;
    }
    if (!value->is_array()) {
        fail(key, *value, "array");
    }
    for (const Json& entry : *value) {
        if (!entry.is_string()) {
            fail(key, entry, "string");
        }
        out.append(QString::fromStdString(entry.get_ref<const std::string&>()));
    }
    return out;
}

}  // namespace corvane::json
