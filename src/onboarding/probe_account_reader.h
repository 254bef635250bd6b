#pragma once
// Reading the list server's player_api.php answers for the M3U link probe: the body
// decoded as strict UTF-8 and parsed with its size and nesting bounded, then the account
// fields read from "user_info" (the status text cut to a cap, so a panel's megabytes never
// reach the probe card) and a category list only counted. Needs QtCore and nlohmann-json
// only.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

// Panels answer "Active", "Expired", "Banned", "Disabled".
inline constexpr qsizetype kMaxProbeStatusChars = 128;

// What the probe reads of the account answer's "user_info".
struct ProbeAccountInfo {
    std::optional<QString> status;
    std::optional<QDateTime> expiresAt;
    std::optional<qint64> maxConnections;
    std::optional<qint64> activeConnections;
    // "auth" reads "1" and "status" is absent, null or "active" in any letter case.
    bool active = false;
};

// The JSON of an answer body: none when it is over maxBytes, not strict UTF-8, not JSON
// or nested deeper than json::kMaxDepth.
std::optional<Json> parseProbeJson(const QByteArray& body, qint64 maxBytes);

// The account fields; none when the answer is not an object, has no "user_info" object,
// or its expiry is too large to be a date.
std::optional<ProbeAccountInfo> readProbeAccount(const Json& answer);

// A category list's length when the answer is a JSON array; none otherwise.
std::optional<qint64> probeCategoryCount(const Json& answer);

// A JSON number or text read as a decimal integer; a real (2.0), "1.5", "" or any other
// value gives none.
std::optional<qint64> probeIntValue(const Json* value);
// Seconds after 1970 UTC as local time, for a value greater than 0; throws
// std::range_error for one too large to be a date.
std::optional<QDateTime> probeUnixDate(const Json* value);

}  // namespace corvane
