#pragma once
// ISO-8601 date-times as the gateway and the app write them: the reader takes "T" or a
// blank between date and time, reads a text without a zone as local time, and gives no
// date for anything it cannot read.

#include <QDateTime>
#include <QString>
#include <optional>

namespace corvane {

// An absent, empty or unreadable text is no date; the instant otherwise (compare the
// results directly: QDateTime compares instants across zones).
std::optional<QDateTime> readIsoDateTime(const std::optional<QString>& text);

// The current local time as ISO-8601 text without a zone, with milliseconds:
// "2024-05-01T20:15:03.042".
QString isoNowText();
// The same form for a given moment (in local time).
QString isoLocalText(const QDateTime& moment);

}  // namespace corvane
