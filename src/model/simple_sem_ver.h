#pragma once
// A version number of three whole parts (1.0.3), compared part by part. A pre-release or
// build suffix (1.2.3-beta, 1.2.3+7) is read and dropped.

#include <QString>
#include <compare>
#include <optional>

namespace corvane {

class SimpleSemVer {
public:
    int major = 0;
    int minor = 0;
    int patch = 0;

    // Nothing unless the text, trimmed and without its suffix, is three dot-separated
    // whole numbers.
    static std::optional<SimpleSemVer> parse(const QString& text);

    int compareTo(const SimpleSemVer& other) const;
    QString toString() const;

    auto operator<=>(const SimpleSemVer&) const = default;
};

}  // namespace corvane
