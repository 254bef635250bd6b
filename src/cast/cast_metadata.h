#pragma once
// A receiver's metadata (text keys to text values) and the caps on every text a receiver
// or a search answer hands the app: names are shown in the cast panel, the rest is kept
// in the metadata or written to debug lines. Needs QtCore only.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace corvane::cast {

// A receiver's display name (description friendlyName, eureka "name", SERVER header).
inline constexpr qsizetype kMaxDeviceNameChars = 256;
// Any other text kept from a receiver: a metadata value, a status word, an idle reason.
inline constexpr qsizetype kMaxReceiverTextChars = 4096;
// A CASTV2 sender, receiver, session or transport id, a namespace or a message type:
// real ones are a few dozen characters; longer ones are cut (and so never equal an id
// this client holds) or refused.
inline constexpr qsizetype kMaxCastIdChars = 256;
// A metadata key.
inline constexpr qsizetype kMaxMetadataKeyChars = 128;

// Text keys to text values in the order of first insertion; setting a present key
// replaces its value in place.
class CastMetadata {
public:
    void set(const QString& key, const QString& value);
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    const QList<QPair<QString, QString>>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool operator==(const CastMetadata&) const = default;

private:
    QList<QPair<QString, QString>> m_entries;
};

}  // namespace corvane::cast
