#pragma once
// Small helpers the catalogue records share to show optional fields to QML.

#include <QVariant>
#include <optional>

namespace corvane {

template <typename T>
QVariant optionalToVariant(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace corvane
