/*
 * Parses dotted version text into three numbers, compares two versions and writes one back as
 * text. parse cuts the suffixes, splits on dots and passes each part to wholeNumber; one
 * unreadable part makes the whole text fail.
 */
#include "model/simple_sem_ver.h"

#include <QStringList>

namespace corvane {

namespace {

// ASCII digits only, and few enough of them to fit in an int.
std::optional<int> wholeNumber(const QString& part) {
    // Nine digits give at most 999999999, which fits a 32-bit int, so the loop below cannot
    // overflow.
    if (part.isEmpty() || part.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

std::optional<SimpleSemVer> SimpleSemVer::parse(const QString& text) {
    QString core = text.trimmed();
    // "1.2.3-beta+7" becomes "1.2.3-beta" here and "1.2.3" after the next cut.
    core = core.left(core.indexOf(QLatin1Char('+')) < 0 ? core.size()
                                                        : core.indexOf(QLatin1Char('+')));
    core = core.left(core.indexOf(QLatin1Char('-')) < 0 ? core.size()
                                                        : core.indexOf(QLatin1Char('-')));
    const QStringList parts = core.split(QLatin1Char('.'));
    // split keeps empty parts, so "1..3" passes this count and fails in wholeNumber.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto major = wholeNumber(parts[0]);
    const auto minor = wholeNumber(parts[1]);
    const auto patch = wholeNumber(parts[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return SimpleSemVer{*major, *minor, *patch};
}

// The first differing part decides: 1.10.0 is above 1.9.5 because 10 > 9. Parsed from text,
// 1.2.3-beta equals 1.2.3, as the suffix is gone.
int SimpleSemVer::compareTo(const SimpleSemVer& other) const {
    if (major != other.major) {
        return major < other.major ? -1 : 1;
    }
    if (minor != other.minor) {
        return minor < other.minor ? -1 : 1;
    }
    if (patch != other.patch) {
        return patch < other.patch ? -1 : 1;
    }
    return 0;
}

QString SimpleSemVer::toString() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

}  // namespace corvane
