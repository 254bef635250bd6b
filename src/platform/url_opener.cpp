#include "platform/url_opener.h"

#include <QDesktopServices>

namespace corvane {

UrlOpener::UrlOpener() : UrlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

UrlOpener::UrlOpener(Launcher launcher) : m_launcher(std::move(launcher)) {}

std::optional<QUrl> UrlOpener::checkedHttps(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userName().isEmpty() || !url.password().isEmpty() ||
        url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'))) {
        return std::nullopt;
    }
    return url;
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
