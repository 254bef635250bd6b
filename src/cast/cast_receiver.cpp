/*
 * Names the casting enums as text and supplies the default media transformation. Each name
 * function is a switch without a default branch, so an enumerator added to the header needs a case
 * here to get a name. The transformation is a plain function, and DefaultCastMediaTransformer
 * wraps it in the coroutine form its interface asks for.
 */
#include "cast/cast_receiver.h"

namespace corvane::cast {

QString castProtocolName(CastProtocol protocol) {
    switch (protocol) {
        case CastProtocol::Chromecast:
            return QStringLiteral("Chromecast");
        case CastProtocol::Dlna:
            return QStringLiteral("DLNA");
        case CastProtocol::AirPlay:
            return QStringLiteral("AirPlay");
    }
    // Only a value outside the enumerators gets here and yields a null string.
    return {};
}

QString castSessionStateName(CastSessionState state) {
    switch (state) {
        case CastSessionState::connecting:
            return QStringLiteral("connecting");
        case CastSessionState::connected:
            return QStringLiteral("connected");
        case CastSessionState::loading:
            return QStringLiteral("loading");
        case CastSessionState::playing:
            return QStringLiteral("playing");
        case CastSessionState::paused:
            return QStringLiteral("paused");
        case CastSessionState::buffering:
            return QStringLiteral("buffering");
        case CastSessionState::idle:
            return QStringLiteral("idle");
        case CastSessionState::disconnected:
            return QStringLiteral("disconnected");
    }
    return {};
}

QString castMediaTypeName(CastMediaType type) {
    switch (type) {
        case CastMediaType::hls:
            return QStringLiteral("hls");
        case CastMediaType::mp4:
            return QStringLiteral("mp4");
        case CastMediaType::mkv:
            return QStringLiteral("mkv");
        case CastMediaType::mpegTs:
            return QStringLiteral("mpegTs");
    }
    return {};
}

CastTransformedMedia defaultCastMediaTransform(const CastMedia& media) {
    // Title, poster, start position and subtitles are not carried over, so a caller that needs
    // them must keep its own CastMedia. A medium of type mpegTs comes out as mpegTs with the same
    // URL.
    return CastTransformedMedia{media.url, media.type};
}

// Nothing is awaited here; the task form exists so that other transformers may wait.
QCoro::Task<CastTransformedMedia> DefaultCastMediaTransformer::transform(CastMedia media) {
    co_return defaultCastMediaTransform(media);
}

}  // namespace corvane::cast
