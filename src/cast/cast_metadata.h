#pragma once
// The text headers and fields a receiver announces about itself, kept in their order.
// Apart from the casting layer's other records so that the readers of SSDP answers and
// device descriptions build with QtCore alone.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace corvane::cast {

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
