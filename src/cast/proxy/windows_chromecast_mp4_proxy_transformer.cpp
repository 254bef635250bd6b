/*
 * Registers an MP4 source as a proxy route bound to this receiver's address and hands back the
 * route's local URL in its place.
 */
#include "cast/proxy/windows_chromecast_mp4_proxy_transformer.h"

namespace corvane::cast {

WindowsChromecastMp4ProxyTransformer::WindowsChromecastMp4ProxyTransformer(
    QString receiverAddress, WindowsChromecastMp4RangeProxy& proxy)
    : m_receiverAddress(std::move(receiverAddress)), m_proxy(&proxy) {}

QCoro::Task<CastTransformedMedia> WindowsChromecastMp4ProxyTransformer::transform(CastMedia media) {
    if (media.type != CastMediaType::mp4) {
        co_return defaultCastMediaTransform(media);
    }
    // The QPointer goes null if the proxy is destroyed first; only MP4 media fail then.
    if (!m_proxy) {
        throw CastError(QStringLiteral("Proxy MP4 indisponivel"));
    }
    const QString url = co_await m_proxy->registerRoute(media.url, m_receiverAddress);
    co_return CastTransformedMedia{url, CastMediaType::mp4};
}

}  // namespace corvane::cast
