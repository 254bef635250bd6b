#include "platform/url_opener.h"

#include <QDesktopServices>
#include <QStringList>
#include <algorithm>

namespace corvane {

UrlOpener::UrlOpener() : UrlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

UrlOpener::UrlOpener(Launcher launcher) : m_launcher(std::move(launcher)) {}

namespace {

// A host whose ASCII form holds a punycode label (xn--) is written with letters outside
// ASCII, where a look-alike (a Cyrillic "a" in trakt.tv) reads as another site's name.
bool isPlainAsciiHost(const QUrl& url) {
    const QString ace = url.host(QUrl::FullyEncoded);
    if (ace.isEmpty()) {
        return false;
    }
    for (const QChar c : ace) {
        if (c.unicode() > 127) {
            return false;
        }
    }
    const QStringList labels = ace.split(QLatin1Char('.'));
    return std::none_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive);
    });
}

}  // namespace

std::optional<QUrl> UrlOpener::checkedHttps(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userName().isEmpty() || !url.password().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')) || !isPlainAsciiHost(url)) {
        return std::nullopt;
    }
    return url;
}

QString UrlOpener::shownForm(const QString& text) {
    if (const auto url = checkedHttps(text)) {
        return url->toString(QUrl::FullyEncoded);
    }
    // Refused, and shown in its ASCII form all the same, so that no look-alike letter on
    // screen stands for what the text really names.
    const QUrl url(text);
    return url.isValid() && !url.isEmpty() ? url.toString(QUrl::FullyEncoded) : text;
}

UrlOpener::Outcome UrlOpener::open(const QString& text) const {
    if (text.isEmpty()) {
        return Outcome::Empty;
    }
    const std::optional<QUrl> url = checkedHttps(text);
    if (!url) {
        return Outcome::Refused;
    }
    m_launcher(*url);
    return Outcome::Opened;
}

}  // namespace corvane
