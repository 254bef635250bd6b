/*
 * Turns a receiver's JSON answer into key and text pairs with a bounded parse and a capped walk
 * over the top-level members.
 */
#include "cast/discovery/eureka_info.h"

#include <QStringDecoder>
#include <string_view>

#include "utils/bounded_json.h"

namespace corvane::cast {

CastMetadata readEurekaInfo(const QByteArray& body) {
    CastMetadata entries;
    QStringDecoder strict(QStringDecoder::Utf8);
    (void)strict(body);
    if (strict.hasError()) {
        return entries;
    }
    const json::BoundedParse parsed = json::parseBounded(
        std::string_view(body.constData(), static_cast<std::size_t>(body.size())), kMaxEurekaBytes);
    // A failed parse and a top-level array or number end alike, with no entries.
    if (!parsed.value || !parsed.value->is_object()) {
        return entries;
    }
    // Counts members visited: of 200 members, the first 128 in the parsed object's order are read
    // and the rest ignored.
    qsizetype taken = 0;
    for (auto it = parsed.value->begin(); it != parsed.value->end() && taken < kMaxEurekaEntries;
         ++it, ++taken) {
        const QString key = json::capText(std::string_view(it.key()), kMaxMetadataKeyChars);
        const qsizetype cap =
            key == QLatin1String("name") ? kMaxDeviceNameChars : kMaxReceiverTextChars;
        const auto& value = it.value();
        if (value.is_string()) {
            entries.set(key,
                        json::capText(std::string_view(value.get_ref<const std::string&>()), cap));
        } else {
            entries.set(key, json::compactText(value, cap));
        }
    }
    return entries;
}

}  // namespace corvane::cast
