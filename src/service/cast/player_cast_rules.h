#pragma once
// The cast service's pure rules: the media type a stream URL stands for, the masking of
// stream URLs in messages, and the reading of a DLNA renderer's AVTransport answers.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

#include "cast/cast_receiver.h"

namespace corvane::castrules {

struct InferredMediaType {
    cast::CastMediaType type = cast::CastMediaType::mp4;
    QString reason;
    bool operator==(const InferredMediaType&) const = default;
};

// By the path's extension, then a format parameter of the query, then type=hls;
// otherwise mp4.
InferredMediaType inferMediaType(const QString& url);
// The text after the last "." of the path's last segment; none without one.
std::optional<QString> sourceExtension(const QString& path);
std::optional<cast::CastMediaType> mediaTypeFromFormat(const QString& word);

// password= and username= values and the two credential segments of /live/, /movie/ and
// /series/ paths become "***"; then every URL in the text is cut to scheme://host:port/...
// and the project's masking runs (user:pass@, token-like keys).
QString redactUrl(const QString& url);

// The largest hours, minutes or seconds part of a renderer's time that is read (about 114
// years in hours): anything past it is no reading.
inline constexpr qint64 kMaxDlnaTimePart = 999'999;

// Whole seconds of an "H:MM:SS" text; none for 0:00:00 and NOT_IMPLEMENTED, and for a
// part below 0 or above kMaxDlnaTimePart.
std::optional<std::chrono::seconds> parseDlnaDuration(const std::optional<QString>& text);
// The trimmed text of the first <tag>...</tag> (no prefix, no attributes).
std::optional<QString> extractXmlValue(const QString& xml, const QString& tag);

// The SOAP envelope of an AVTransport action that takes only InstanceID 0.
QByteArray avTransportInstanceBody(const QString& action);

}  // namespace corvane::castrules
