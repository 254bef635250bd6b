#include "utils/app_settings.h"

#include <QHostAddress>

namespace corvane {

namespace {

QUrl& gatewayUrlRef() {
    static QUrl url(QStringLiteral(CORVANE_DEFAULT_GATEWAY_URL));
    return url;
}

QUrl& updateUrlRef() {
    static QUrl url(QStringLiteral(CORVANE_DEFAULT_UPDATE_MANIFEST_URL));
    return url;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

}  // namespace

std::optional<QString> AppSettings::checkSecureUrl(const QUrl& url, const QString& what) {
    if (!url.isValid() || url.host().isEmpty()) {
        return what + QStringLiteral(" invalida: ") + url.toString();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https")) {
        return std::nullopt;
    }
    if (scheme == QStringLiteral("http") && isLoopbackHost(url.host())) {
        return std::nullopt;
    }
    return what + QStringLiteral(" recusada: use https (http so para o proprio computador): ") +
           url.toString(QUrl::RemoveUserInfo);
}

std::optional<QString> AppSettings::loadFromEnvironment() {
    const QString gateway = qEnvironmentVariable("CORVANE_GATEWAY_URL");
    if (!gateway.isEmpty()) {
        const QUrl url(gateway);
        if (auto error = checkSecureUrl(url, QStringLiteral("CORVANE_GATEWAY_URL"))) {
            return error;
        }
        setGatewayBaseUrl(url);
    }
    const QString manifest = qEnvironmentVariable("CORVANE_UPDATE_MANIFEST_URL");
    if (!manifest.isEmpty()) {
        const QUrl url(manifest);
        if (auto error = checkSecureUrl(url, QStringLiteral("CORVANE_UPDATE_MANIFEST_URL"))) {
            return error;
        }
        setUpdateManifestUrl(url);
    }
    return std::nullopt;
}

QUrl AppSettings::gatewayBaseUrl() {
    return gatewayUrlRef();
}
void AppSettings::setGatewayBaseUrl(const QUrl& url) {
    gatewayUrlRef() = url;
}
QUrl AppSettings::updateManifestUrl() {
    return updateUrlRef();
}
void AppSettings::setUpdateManifestUrl(const QUrl& url) {
    updateUrlRef() = url;
}

QString AppSettings::gatewayOrigin() {
    const QUrl base = gatewayBaseUrl();
    return base.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                         QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
}

QString AppSettings::serviceUrl(const QString& serviceFile) {
    QString base = gatewayBaseUrl().toString(QUrl::StripTrailingSlash);
    return base + QStringLiteral("/corvane/api/") + serviceFile + QStringLiteral(".php");
}

}  // namespace corvane
