#pragma once
// Small helpers the catalogue records share to show optional fields to QML.

#include <QVariant>
#include <optional>

namespace corvane {

// An absent value is a null pointer, which QML reads as null (an empty QVariant would read
// as undefined).
template <typename T>
QVariant optionalToVariant(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

}  // namespace corvane
