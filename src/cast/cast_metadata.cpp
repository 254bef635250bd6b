/*
 * Keeps the pairs in a list and finds a key by walking it from the front, so a lookup takes time
 * in proportion to the number of entries.
 */
#include "cast/cast_metadata.h"

namespace corvane::cast {

void CastMetadata::set(const QString& key, const QString& value) {
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append(qMakePair(key, value));
}

std::optional<QString> CastMetadata::value(const QString& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    // Means the key is absent; a key stored with an empty text still yields a value.
    return std::nullopt;
}

}  // namespace corvane::cast
