#pragma once
// Proves at start that the media engine is there, so a machine without a usable libmpv
// ends the start with a message instead of failing later in the player. The check finds
// the engine's library file without opening it: the sign-in form needs no engine, and
// opening it maps libmpv and the hundred-odd libraries beneath it (mpv_library.h).

#include <QString>
#include <functional>
#include <optional>

namespace corvane {

// Returns the error text, or nothing when the engine's library was found. The start takes
// the check as an option (StartOptions), so tests hand in a failing one.
using MediaEngineProbe = std::function<std::optional<QString>()>;

std::optional<QString> probeMediaEngine();

}  // namespace corvane
