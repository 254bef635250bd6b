#pragma once
// Settings read once at start from the environment, with build-time defaults that point
// at the development gateway on loopback. Passwords and tokens travel to these URLs, so
// only https, or http to a loopback host, is accepted.

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <optional>

namespace corvane {

class AppSettings {
public:
    static constexpr const char* kAppVersion = CORVANE_APP_VERSION;
    static constexpr const char* kUpdateChannel = "producao";

    // Reads CORVANE_GATEWAY_URL, CORVANE_UPDATE_MANIFEST_URL, CORVANE_CAST_SSDP_TARGET,
    // CORVANE_CHROMECAST_PORT and CORVANE_AVATAR_BASE_URL. Returns an error text when a value is
    // refused; the settings then keep their previous values.
    static std::optional<QString> loadFromEnvironment();

    static QUrl gatewayBaseUrl();
    static void setGatewayBaseUrl(const QUrl& url);
    static QUrl updateManifestUrl();
    static void setUpdateManifestUrl(const QUrl& url);

    // Where profile pictures are drawn ("<base>/9.x/<style>/png?seed=..."): unset, the
    // gateway's origin (the development gateway draws them). Same rule as the gateway URL.
    static QString avatarBaseUrl();
    static void setAvatarBaseUrl(const QUrl& url);

    // "scheme://host:port" of the gateway, without path.
    static QString gatewayOrigin();
    // Base URL + "/corvane/api/" + serviceFile + ".php".
    static QString serviceUrl(const QString& serviceFile);

    // Where receiver searches go: the SSDP multicast group (the default), or a loopback
    // address with a port, where the development gateway's fake receivers answer.
    struct SsdpTarget {
        QHostAddress address;
        quint16 port = 0;
    };
    static SsdpTarget castSsdpTarget();
    static void setCastSsdpTarget(const SsdpTarget& target);
    // The target named by text ("239.255.255.250:1900" or "127.0.0.1:PORT"), or an error.
    static std::optional<QString> parseCastSsdpTarget(const QString& text, SsdpTarget* target);

    // The TCP port a Chromecast answers CASTV2 on: 8009 on a real one; the development
    // gateway's fake Chromecasts may listen on another.
    static quint16 chromecastPort();
    static void setChromecastPort(quint16 port);
    // The port named by text (1 to 65535), or an error.
    static std::optional<QString> parseChromecastPort(const QString& text, quint16* port);

    // Error text when url may not carry credentials (not https, nor http to loopback).
    static std::optional<QString> checkSecureUrl(const QUrl& url, const QString& what);
};

}  // namespace corvane
