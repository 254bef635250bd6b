#pragma once
// Lenient JSON reading shared by every model reader.
//
// The rules, once for the whole app:
//  - text accepts a string or null (absent counts as null); any other type fails;
//  - a whole number accepts any JSON number or null, a real is truncated toward zero;
//    a string, even of digits, fails;
//  - a real accepts any JSON number or null;
//  - a flag is true only for JSON true and never fails;
//  - a required number that is absent or null fails;
//  - a list accepts an array or null (absent counts as null); each entry of a list of
//    records must be an object, and one bad entry fails the whole list.
// Failures throw JsonTypeError: its what() is the text a screen shows, its detail()
// names the member and the types for debug lines (never a value).

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane {

using Json = nlohmann::ordered_json;

class JsonTypeError : public std::runtime_error {
public:
    // The gateway client's text for data of an unexpected shape: the readers mostly read
    // the gateway's answers, and the explanation below is not for the user.
    static constexpr const char* kMessage = "Dados inesperados retornados pelo servidor.";

    explicit JsonTypeError(std::string detail)
        : std::runtime_error(kMessage), m_detail(std::move(detail)) {}
    const std::string& detail() const { return m_detail; }

private:
    std::string m_detail;
};

namespace json {

// The member under key, or nullptr when obj has no such member or is not an object.
const Json* member(const Json& obj, std::string_view key);

// Name of a JSON value's type, for messages ("string", "number", "array" ...).
std::string typeName(const Json& value);

std::optional<QString> optText(const Json& obj, std::string_view key);
QString text(const Json& obj, std::string_view key, const QString& fallback = QString());

std::optional<qint64> optInt(const Json& obj, std::string_view key);
qint64 integer(const Json& obj, std::string_view key, qint64 fallback);
qint64 requiredInt(const Json& obj, std::string_view key);

std::optional<double> optReal(const Json& obj, std::string_view key);
double real(const Json& obj, std::string_view key, double fallback);

bool flag(const Json& obj, std::string_view key);

// The object under key; absent or null gives nullptr, another type fails.
const Json* optObject(const Json& obj, std::string_view key);
// The object under key; absent, null or another type fails.
const Json& requiredObject(const Json& obj, std::string_view key);

// Throws unless value is an object; what names the record for the message.
const Json& expectObject(const Json& value, std::string_view what);

// A list of records: absent or null gives an empty list, another type fails; each entry
// must be an object and is read by read(entry).
template <typename Reader>
auto list(const Json& obj, std::string_view key, Reader read)
    -> QList<decltype(read(std::declval<const Json&>()))> {
    QList<decltype(read(std::declval<const Json&>()))> out;
    const Json* value = member(obj, key);
    if (!value || value->is_null()) {
        return out;
    }
    if (!value->is_array()) {
        throw JsonTypeError("\"" + std::string(key) + "\" is " + typeName(*value) +
                            ", expected array");
    }
    out.reserve(static_cast<qsizetype>(value->size()));
    for (const Json& entry : *value) {
        out.append(read(expectObject(entry, key)));
    }
    return out;
}

// A list of texts: absent or null gives an empty list; each entry must be a string.
QList<QString> textList(const Json& obj, std::string_view key);

// Conversions between JSON and Qt text.
inline QString toQString(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string toStd(const QString& s) {
    return s.toStdString();
}

}  // namespace json
}  // namespace corvane
