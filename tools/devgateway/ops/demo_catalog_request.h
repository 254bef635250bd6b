#pragma once
// Reading the members of an operation's request body, for the demo catalogue's handlers.
// A member of the wrong type throws, and the gateway answers 400.

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace devgw::demo {

using Json = nlohmann::ordered_json;

// A whole number; a real is truncated. A number that a qint64 cannot hold (an unsigned
// past 2^63 - 1, a real outside the range) is refused like a wrong type: converting it
// would be undefined.
inline std::optional<qint64> optInt(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number()) {
        throw std::runtime_error(std::string(key) + " deve ser numerico");
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) {
            throw std::runtime_error(std::string(key) + " fora do intervalo");
        }
        return qint64(value);
    }
    if (it->is_number_integer()) {
        return it->get<qint64>();
    }
    const double real = std::trunc(it->get<double>());
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(real) || real < -kLimit || real >= kLimit) {
        throw std::runtime_error(std::string(key) + " fora do intervalo");
    }
    return static_cast<qint64>(real);
}

inline qint64 requiredInt(const Json& body, const char* key) {
    auto value = optInt(body, key);
    if (!value) {
        throw std::runtime_error(std::string(key) + " e obrigatorio");
    }
    return *value;
}

inline QString text(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw std::runtime_error(std::string(key) + " deve ser texto");
    }
    return QString::fromStdString(it->get<std::string>());
}

inline bool flag(const Json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace devgw::demo
