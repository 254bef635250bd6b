// The URL checks declared in dlna_description.h: they need QtNetwork, the reading there
// does not.
#include "cast/dlna/dlna_description.h"

#include <QHostAddress>

namespace corvane::cast {

// setAddress accepts only a literal IP address, so a host name is refused without any lookup. The
// tolerant comparison treats an IPv4 address and its IPv6-mapped form as equal.
bool isHttpUrlOnHost(const QUrl& url, const QHostAddress& host) {
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || !url.userInfo().isEmpty()) {
        return false;
    }
    QHostAddress urlHost;
    return urlHost.setAddress(url.host()) &&
           urlHost.isEqual(host, QHostAddress::TolerantConversion);
}

std::optional<QUrl> resolveDlnaControlUrl(const DlnaRendererDescription& description,
                                          const QUrl& location, const QHostAddress& renderer) {
    if (description.avTransportControlUrl.isEmpty()) {
        return std::nullopt;
    }
    QUrl base = location;
    if (!description.urlBase.isEmpty()) {
        const QUrl urlBase(description.urlBase, QUrl::StrictMode);
        // A URLBase that is present but unusable refuses the description instead of falling back
        // to the location.
        if (!urlBase.isValid() || urlBase.isRelative()) {
            return std::nullopt;
        }
        base = urlBase;
    }
    const QUrl relative(description.avTransportControlUrl, QUrl::StrictMode);
    if (!relative.isValid()) {
        return std::nullopt;
    }
    // An absolute control URL replaces the base entirely, which is why the host is checked after
    // resolving. With a base path of /desc/d.xml, "ctl" becomes /desc/ctl and "/ctl" stays /ctl.
    const QUrl resolved = base.resolved(relative);
    if (!isHttpUrlOnHost(resolved, renderer)) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace corvane::cast
