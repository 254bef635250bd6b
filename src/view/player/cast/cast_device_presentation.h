#pragma once
// How a receiver is named and drawn on its tile in the cast panel: the brand line and the
// device icon (a Material icon name).

#include <QString>

#include "service/cast/cast_device_model.h"

namespace corvane::casttile {

// "Chromecast 1.36", "Chromecast", "Samsung TV", "LG TV", "AirPlay" or "DLNA/UPnP".
QString brand(const CastDeviceModel& device);
// "airplay", "cast_connected", "tv", "connected_tv" or "live_tv".
QString icon(const CastDeviceModel& device);

}  // namespace corvane::casttile
