/*
 * Keeps the process-wide settings in function-local statics and checks what the environment
 * supplies before storing it. loadFromEnvironment() passes each variable through a check or parser
 * and then to its setter. The setters store what they are given unchecked, so validation is up to
 * their callers. Getters return copies; while the manifest or avatar URL is empty, its getter
 * derives one from the current gateway URL on each call. The values have no lock, so no setter may
 * run while another thread reads.
 */
#include "utils/app_settings.h"

#include <QHostAddress>

namespace corvane {

namespace {

// Being local to the function, the value is built on first use and does not depend on the
// initialisation order of other files.
QUrl& gatewayUrlRef() {
    static QUrl url(QStringLiteral(CORVANE_DEFAULT_GATEWAY_URL));
    return url;
}

// Empty until set: the manifest then lives on the gateway's host (updateManifestUrl).
QUrl& updateUrlRef() {
    static QUrl url;
    return url;
}

// Empty until set: the avatars then come from the gateway's origin.
QUrl& avatarUrlRef() {
    static QUrl url;
    return url;
}

AppSettings::SsdpTarget& ssdpTargetRef() {
    static AppSettings::SsdpTarget target{QHostAddress(QStringLiteral("239.255.255.250")), 1900};
    return target;
}

quint16& chromecastPortRef() {
    static quint16 port = 8009;
    return port;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

}  // namespace

// An empty result means accepted; what is the name put at the front of the error text.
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
    // RemoveUserInfo keeps a user name or password in the URL out of this message.
    return what + QStringLiteral(" recusada: use https (http so para o proprio computador): ") +
           url.toString(QUrl::RemoveUserInfo);
}

// An empty variable counts as unset. Each value is stored as soon as it passes, in the order
// below, and the first refusal returns with the later variables unread.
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
    const QString avatars = qEnvironmentVariable("CORVANE_AVATAR_BASE_URL");
    if (!avatars.isEmpty()) {
        const QUrl url(avatars);
        if (auto error = checkSecureUrl(url, QStringLiteral("CORVANE_AVATAR_BASE_URL"))) {
            return error;
        }
        setAvatarBaseUrl(url);
    }
    const QString ssdp = qEnvironmentVariable("CORVANE_CAST_SSDP_TARGET");
    if (!ssdp.isEmpty()) {
        // Parsed into a local, so a refused text leaves the stored target alone.
        SsdpTarget target;
        if (auto error = parseCastSsdpTarget(ssdp, &target)) {
            return error;
        }
        setCastSsdpTarget(target);
    }
    const QString chromecast = qEnvironmentVariable("CORVANE_CHROMECAST_PORT");
    if (!chromecast.isEmpty()) {
        quint16 port = 0;
        if (auto error = parseChromecastPort(chromecast, &port)) {
            return error;
        }
        setChromecastPort(port);
    }
    return std::nullopt;
}

std::optional<QString> AppSettings::parseChromecastPort(const QString& text, quint16* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The range is checked on the wide value, before the cast to 16 bits: 73545 would otherwise
    // wrap to 8009 and look valid.
    if (!ok || value == 0 || value > 65535) {
        return QStringLiteral("CORVANE_CHROMECAST_PORT recusado: use uma porta de 1 a 65535: ") +
               text.left(40);
    }
    *port = static_cast<quint16>(value);
    return std::nullopt;
}

quint16 AppSettings::chromecastPort() {
    return chromecastPortRef();
}
void AppSettings::setChromecastPort(quint16 port) {
    chromecastPortRef() = port;
}

std::optional<QString> AppSettings::parseCastSsdpTarget(const QString& text, SsdpTarget* target) {
    const QString refused =
        QStringLiteral(
            "CORVANE_CAST_SSDP_TARGET recusado: use 239.255.255.250:1900 (a rede "
            "local) ou um endereco de loopback com porta, como 127.0.0.1:1901: ") +
        text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 1) {
        return refused;
    }
    QHostAddress address;
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    // Only IPv4 passes: "::1:1900" splits into a valid ::1 and a port, yet is refused by the
    // protocol test.
    if (!address.setAddress(text.left(colon)) ||
        address.protocol() != QAbstractSocket::IPv4Protocol || !portOk || port == 0 ||
        port > 65535) {
        return refused;
    }
    const bool multicastDefault =
        address == QHostAddress(QStringLiteral("239.255.255.250")) && port == 1900;
    if (!multicastDefault && !address.isLoopback()) {
        return refused;
    }
    // Written only after all checks, so the caller's target is unchanged on an error.
    target->address = address;
    target->port = static_cast<quint16>(port);
    return std::nullopt;
}

AppSettings::SsdpTarget AppSettings::castSsdpTarget() {
    return ssdpTargetRef();
}
void AppSettings::setCastSsdpTarget(const SsdpTarget& target) {
    ssdpTargetRef() = target;
}

QUrl AppSettings::gatewayBaseUrl() {
    return gatewayUrlRef();
}
void AppSettings::setGatewayBaseUrl(const QUrl& url) {
    gatewayUrlRef() = url;
}
QUrl AppSettings::updateManifestUrl() {
    // Unset, the manifest lives on the gateway's host.
    if (updateUrlRef().isEmpty()) {
        // Built from the origin, so a path in the gateway URL does not show up in the manifest's
        // URL.
        return QUrl(gatewayOrigin() + QStringLiteral("/corvane_updates/update.json"));
    }
    return updateUrlRef();
}
void AppSettings::setUpdateManifestUrl(const QUrl& url) {
    updateUrlRef() = url;
}

QString AppSettings::avatarBaseUrl() {
    if (avatarUrlRef().isEmpty()) {
        return gatewayOrigin();
    }
    QString base =
        avatarUrlRef().toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // Callers append a path that starts with a slash, so every trailing one goes: a path of
    // "/pics//" becomes "/pics". Unlike the gateway's origin, the rest of the path is kept.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}
void AppSettings::setAvatarBaseUrl(const QUrl& url) {
    avatarUrlRef() = url;
}

// Ends without a slash, so callers can append an absolute path. A port appears only when the
// gateway URL names one.
QString AppSettings::gatewayOrigin() {
    const QUrl base = gatewayBaseUrl();
    return base.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                         QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
}

// Keeps the gateway's path, unlike gatewayOrigin(): with a path of "/app/", "login" gives
// "/app/corvane/api/login.php". serviceFile is inserted as it is, without encoding.
QString AppSettings::serviceUrl(const QString& serviceFile) {
    QString base = gatewayBaseUrl().toString(QUrl::StripTrailingSlash);
    return base + QStringLiteral("/corvane/api/") + serviceFile + QStringLiteral(".php");
}

}  // namespace corvane
