#pragma once
// Reading a receiver's /setup/eureka_info answer into metadata entries. The answer comes
// from any device on the LAN that claims to be a Chromecast: it is parsed with its size
// and nesting bounded, only its top-level members are read, at most kMaxEurekaEntries of
// them, and every key and value is cut to its cap. Needs QtCore and nlohmann-json only.

#include <QByteArray>

#include "cast/cast_metadata.h"

namespace corvane::cast {

// The HTTP read of the answer stops at this size too.
inline constexpr qsizetype kMaxEurekaBytes = 256 * 1024;
// A real answer has a few dozen members.
inline constexpr qsizetype kMaxEurekaEntries = 128;

// The entries of an eureka answer: a JSON object in strict UTF-8, each value in its text
// form (a string as it is, anything else as compact JSON), "name" cut to a device name's
// cap; anything else (not an object, malformed, too large, too deep) gives none.
CastMetadata readEurekaInfo(const QByteArray& body);

}  // namespace corvane::cast
