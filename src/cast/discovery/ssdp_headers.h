#pragma once
// Reading the headers of an SSDP answer, apart from the sockets of a search so that it
// builds with QtCore alone.

#include <QString>

#include "cast/cast_metadata.h"

namespace corvane::cast {

// The headers of an answer: keys trimmed and in lower case, values trimmed; lines
// without ":" (the status line) or starting with ":" are skipped; a later line with the
// same key replaces the value.
CastMetadata parseSsdpHeaders(const QString& text);

}  // namespace corvane::cast
