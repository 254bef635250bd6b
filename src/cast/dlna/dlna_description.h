#pragma once
// Reading a UPnP device description: the first MediaRenderer among the root device and
// its embedded devices, that renderer's fields and its AVTransport control URL, and the
// resolution of that URL against URLBase or the description's own address.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// Only named here: the reading builds with QtCore alone (the resolution below lives in
// dlna_control_url.cpp).
class QHostAddress;

namespace corvane::cast {

struct DlnaRendererDescription {
    QString urlBase;
    QString deviceType;
    QString friendlyName;
    QString manufacturer;
    QString modelName;
    QString modelNumber;
    QString udn;
    QString avTransportControlUrl;  // as written; empty without an AVTransport service
};

// None for text that is not well-formed XML or holds no MediaRenderer device.
std::optional<DlnaRendererDescription> readDlnaDescription(const QByteArray& xml);

// The absolute control URL, only when it is http and its host is the renderer's own
// address: anything else would send the stream's URL to another machine.
std::optional<QUrl> resolveDlnaControlUrl(const DlnaRendererDescription& description,
                                          const QUrl& location, const QHostAddress& renderer);

// http, with the given address as its host.
bool isHttpUrlOnHost(const QUrl& url, const QHostAddress& host);

}  // namespace corvane::cast
