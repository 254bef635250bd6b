#pragma once
// The media hook of a Chromecast session: MP4 media are sent through the process's local
// range proxy, every other type as the default transformation gives it.

#include <QPointer>
#include <QString>

#include "cast/cast_receiver.h"
#include "cast/proxy/windows_chromecast_mp4_range_proxy.h"

namespace corvane::cast {

class WindowsChromecastMp4ProxyTransformer : public CastMediaTransformer {
public:
    WindowsChromecastMp4ProxyTransformer(QString receiverAddress,
                                         WindowsChromecastMp4RangeProxy& proxy);

    // Throws the proxy's CastError when an MP4 source cannot be registered.
    QCoro::Task<CastTransformedMedia> transform(CastMedia media) override;

    const QString& receiverAddress() const { return m_receiverAddress; }

private:
    QString m_receiverAddress;
    QPointer<WindowsChromecastMp4RangeProxy> m_proxy;
};

}  // namespace corvane::cast
