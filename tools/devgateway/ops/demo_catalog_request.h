#pragma once
// Reading the members of an operation's request body, for the demo catalogue's handlers.
// A member of the wrong type throws, and the gateway answers 400.

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace devgw::demo {

using Json = nlohmann::ordered_json;

inline std::optional<qint64> optInt(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number()) {
        throw std::runtime_error(std::string(key) + " deve ser numerico");
    }
    return it->is_number_integer() ? it->get<qint64>() : static_cast<qint64>(it->get<double>());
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
