#pragma once
// Reading a receiver's messages into the few fields a Chromecast session uses: the
// applications of a RECEIVER_STATUS, the first entry of a MEDIA_STATUS, a message's type
// and requestId. Texts are cut to their caps and numbers are range-checked here, before
// the session does any arithmetic or conversion with them. The payload is read in place,
// never copied. Needs QtCore and nlohmann-json only.

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

namespace corvane::cast {

// Times and durations past this (about 31 years) are not a receiver's own.
inline constexpr double kMaxCastSeconds = 1e9;
inline constexpr double kMaxCastPlaybackRate = 16;
// Media session ids are whole numbers a double holds exactly.
inline constexpr qint64 kMaxCastMediaSessionId = qint64(1) << 53;
// A receiver lists a handful of running applications.
inline constexpr qsizetype kMaxCastApplications = 64;

struct CastApplication {
    QString appId;
    QString sessionId;
    QString transportId;
};

struct CastMediaStatus {
    enum class Kind {
        NoSession,   // "status" missing, not a list or empty: no media session
        Unreadable,  // its first entry is not an object
        Reading,
    };
    Kind kind = Kind::NoSession;
    std::optional<qint64> mediaSessionId;
    std::optional<double> currentTime;   // seconds
    std::optional<double> playbackRate;  // 1 is normal speed
    // Read only when the entry has a "media" object: its "duration", 0 when absent, not
    // above zero or out of range.
    std::optional<std::chrono::milliseconds> duration;
    QString playerState;
    QString idleReason;
};

// The payload's "type", cut to an id's cap; "" when absent or not text.
QString castMessageType(const nlohmann::ordered_json& payload);
// The payload's "requestId" when it is a whole number from 1 to INT_MAX; else 0.
int castRequestId(const nlohmann::ordered_json& payload);

// status.applications of a RECEIVER_STATUS: every entry that is an object, at most
// kMaxCastApplications; an id longer than kMaxCastIdChars counts as absent.
QList<CastApplication> readReceiverApplications(const nlohmann::ordered_json& payload);

// The first entry of a MEDIA_STATUS's "status" list; numbers outside their ranges count
// as absent.
CastMediaStatus readMediaStatus(const nlohmann::ordered_json& payload);

}  // namespace corvane::cast
