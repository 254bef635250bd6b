#pragma once
// Proves at start that the media engine can be created and initialised, so a broken
// libmpv ends the start with a message instead of failing later in the player.

#include <QString>
#include <functional>
#include <optional>

namespace corvane {

// Returns the error text, or nothing when the engine started and was freed again. The
// start takes the check as an option (StartOptions), so tests hand in a failing one.
using MediaEngineProbe = std::function<std::optional<QString>()>;

std::optional<QString> probeMediaEngine();

}  // namespace corvane
