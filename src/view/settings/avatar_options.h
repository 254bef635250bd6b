#pragma once
// The eight profile pictures the settings editor offers: one per style, all from one seed
// made of the account's login, the typed name, the edited profile (or "novo") and the
// shuffle counter.

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::avatar_options {

inline constexpr int kCount = 8;

// The styles, in the strip's order.
const QStringList& styles();

// Percent-encoding of a URI component: UTF-8 bytes, letters, digits and - _ . ! ~ * ' ( )
// kept, every other byte as %XX in upper case.
QString encodeUriComponent(const QString& text);

// The parts that are empty or only white space dropped, the others joined with "-".
QString seed(const QString& login, const QString& nameText, std::optional<qint64> editingId,
             int shuffle);

// base + "/9.x/" + style + "/png?seed=" + encoded(seed + "-" + i) + "&size=96", i in 0..7.
QStringList options(const QString& baseUrl, const QString& seed);

// A stored picture as the editor offers it: its first "/svg?" becomes "/png?".
QString asPng(const QString& avatarUrl);

}  // namespace corvane::avatar_options
