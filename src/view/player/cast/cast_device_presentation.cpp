/*
 * Picks a cast tile's brand and icon from the receiver's capability and, for some capabilities,
 * from words in its name.
 */
#include "view/player/cast/cast_device_presentation.h"

namespace corvane::casttile {

namespace {

// Only the name is lowered, so the word must be passed in lower case.
bool nameHas(const CastDeviceModel& device, QLatin1String word) {
    return device.name.toLower().contains(word);
}

}  // namespace

// Chromecast is settled before the name is read, but AirPlay is not: an AirPlay receiver named
// "Samsung Q80" gives "Samsung TV".
QString brand(const CastDeviceModel& device) {
    if (device.capability == CastCapability::chromecast) {
        const std::optional<QString> version = device.chromecastVersion();
        return version ? QStringLiteral("Chromecast ") + *version : QStringLiteral("Chromecast");
    }
    // Television makers first: their DLNA renderers announce themselves by name only.
    if (nameHas(device, QLatin1String("samsung"))) {
        return QStringLiteral("Samsung TV");
    }
    if (nameHas(device, QLatin1String("lg"))) {
        return QStringLiteral("LG TV");
    }
    return device.capability == CastCapability::airplay ? QStringLiteral("AirPlay")
                                                        : QStringLiteral("DLNA/UPnP");
}

// Unlike brand(), AirPlay returns before the name is read, so that same receiver keeps the
// "airplay" icon.
QString icon(const CastDeviceModel& device) {
    switch (device.capability) {
        case CastCapability::airplay:
            return QStringLiteral("airplay");
        case CastCapability::chromecast:
            return QStringLiteral("cast_connected");
        case CastCapability::dlna:
            break;
    }
    if (nameHas(device, QLatin1String("samsung"))) {
        return QStringLiteral("tv");
    }
    if (nameHas(device, QLatin1String("lg"))) {
        return QStringLiteral("connected_tv");
    }
    return QStringLiteral("live_tv");
}

}  // namespace corvane::casttile
