#include "model/absolute_url.h"

#include <QUrl>

#include "utils/app_settings.h"

namespace corvane {

namespace {

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to a ":" that comes
// before any "/", "?" or "#".
bool hasScheme(const QString& value) {
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    const QChar first = value.at(0);
    if (!(first.isLetter() && first.unicode() < 128)) {
        return false;
    }
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = value.at(i).unicode();
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!ok) {
            return false;
        }
    }
    // An address that does not parse is taken as a path, as the rule says.
    return QUrl(value, QUrl::StrictMode).isValid();
}

}  // namespace

std::optional<QString> absoluteUrl(const std::optional<QString>& value, const QString& origin) {
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    if (hasScheme(*value)) {
        return value;
    }
    if (value->startsWith(QLatin1Char('/'))) {
        return origin + *value;
    }
    return origin + QLatin1Char('/') + *value;
}

std::optional<QString> absoluteUrl(const std::optional<QString>& value) {
    return absoluteUrl(value, AppSettings::gatewayOrigin());
}

}  // namespace corvane
