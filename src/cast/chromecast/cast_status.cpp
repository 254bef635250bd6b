/*
 * Picks single fields out of a receiver's JSON without trusting their presence, type or size. The
 * public readers are built on a few lookups that answer null, empty or none for whatever does not
 * fit, so a malformed message gives absent fields instead of an exception. ChromecastSession calls
 * castMessageType first to choose a handler, castRequestId to match answers to requests, and the
 * two status readers for the contents.
 */
#include "cast/chromecast/cast_status.h"

#include <climits>
#include <cmath>
#include <string_view>

#include "cast/cast_metadata.h"
#include "utils/bounded_json.h"

namespace corvane::cast {

using nlohmann::ordered_json;

namespace {

// A non-object and a missing key both give null, so nested lookups need one test. The pointer
// leads into the payload and is valid only as long as that is.
const ordered_json* memberOf(const ordered_json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const std::string* stringOf(const ordered_json& object, const char* key) {
    const ordered_json* value = memberOf(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

QString textOf(const ordered_json& object, const char* key, qsizetype cap) {
    const std::string* text = stringOf(object, key);
    return text ? json::capText(std::string_view(*text), cap) : QString();
}

// An id over its cap is no id: cutting it would make a different one.
QString idOf(const ordered_json& object, const char* key) {
    const std::string* text = stringOf(object, key);
    // size() counts UTF-8 bytes, so an id with non-ASCII characters reaches the cap with fewer
    // characters.
    if (!text || text->size() > static_cast<std::size_t>(kMaxCastIdChars)) {
        return {};
    }
    return QString::fromStdString(*text);
}

// A finite JSON number within [low, high]; anything else none.
std::optional<double> numberIn(const ordered_json& object, const char* key, double low,
                               double high) {
    const ordered_json* value = memberOf(object, key);
    if (!value || !value->is_number()) {
        return std::nullopt;
    }
    const double number = value->get<double>();
    // NaN fails both comparisons and would pass as in range, hence the separate finite test.
    if (!std::isfinite(number) || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

QString castMessageType(const ordered_json& payload) {
    return textOf(payload, "type", kMaxCastIdChars);
}

int castRequestId(const ordered_json& payload) {
    const ordered_json* value = memberOf(payload, "requestId");
    if (!value) {
        return 0;
    }
    // Tested first because is_number_integer() is true for unsigned values as well. 2147483648
    // gives 0 here instead of wrapping to a negative int; 5.0 is a float and also ends as 0.
    if (value->is_number_unsigned()) {
        const auto id = value->get<std::uint64_t>();
        return id >= 1 && id <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(id) : 0;
    }
    if (value->is_number_integer()) {
        const auto id = value->get<std::int64_t>();
        return id >= 1 && id <= INT_MAX ? static_cast<int>(id) : 0;
    }
    return 0;
}

QList<CastApplication> readReceiverApplications(const ordered_json& payload) {
    QList<CastApplication> apps;
    const ordered_json* status = memberOf(payload, "status");
    const ordered_json* list = status ? memberOf(*status, "applications") : nullptr;
    if (!list || !list->is_array()) {
        return apps;
    }
    for (const ordered_json& entry : *list) {
        // The cap counts entries kept; those skipped below for not being objects do not use it up.
        if (apps.size() >= kMaxCastApplications) {
            break;
        }
        if (!entry.is_object()) {
            continue;
        }
        // An entry lacking an id is still listed, with that id empty, so callers must test the ids
        // they need.
        apps.append(CastApplication{idOf(entry, "appId"), idOf(entry, "sessionId"),
                                    idOf(entry, "transportId")});
    }
    return apps;
}

CastMediaStatus readMediaStatus(const ordered_json& payload) {
    CastMediaStatus reading;
    const ordered_json* list = memberOf(payload, "status");
    if (!list || !list->is_array() || list->empty()) {
        return reading;
    }
    const ordered_json& status = list->front();
    if (!status.is_object()) {
        reading.kind = CastMediaStatus::Kind::Unreadable;
        return reading;
    }
    reading.kind = CastMediaStatus::Kind::Reading;
    if (const auto id =
            numberIn(status, "mediaSessionId", 0, static_cast<double>(kMaxCastMediaSessionId))) {
        // The range check keeps this cast defined; a fraction is dropped, 7.9 becoming 7.
        reading.mediaSessionId = static_cast<qint64>(*id);
    }
    reading.currentTime = numberIn(status, "currentTime", -kMaxCastSeconds, kMaxCastSeconds);
    reading.playbackRate = numberIn(status, "playbackRate", 0, kMaxCastPlaybackRate);
    if (const ordered_json* media = memberOf(status, "media"); media && media->is_object()) {
        const auto length = numberIn(*media, "duration", 0, kMaxCastSeconds);
        // 12.3456 seconds become 12346 ms. With no "media" object the field stays unset, which
        // lets the session keep its earlier duration.
        reading.duration = length && *length > 0
                               ? std::chrono::milliseconds(std::llround(*length * 1000.0))
                               : std::chrono::milliseconds(0);
    }
    reading.playerState = textOf(status, "playerState", kMaxCastIdChars);
    reading.idleReason = textOf(status, "idleReason", kMaxReceiverTextChars);
    return reading;
}

}  // namespace corvane::cast
