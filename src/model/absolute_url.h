#pragma once
// Media paths that the gateway sends relative to itself become full URLs on its origin.

#include <QString>
#include <optional>

namespace corvane {

// Null or empty gives null; a value with a scheme is returned unchanged; any other value is
// a path on the gateway origin (AppSettings::gatewayOrigin()). A value that does not begin
// with "/" gets one "/" before it, so "media/p.jpg" and "@host/x" stay on the gateway.
std::optional<QString> absoluteUrl(const std::optional<QString>& value);

// The same rule against a given origin ("http://host:port").
std::optional<QString> absoluteUrl(const std::optional<QString>& value, const QString& origin);

}  // namespace corvane
