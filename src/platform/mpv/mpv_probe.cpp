/*
 * Turns the library search's error text into the probe's answer, where an empty text means found.
 */
#include "mpv_probe.h"

#include "platform/mpv/mpv_library.h"

namespace corvane {

std::optional<QString> probeMediaEngine() {
    const mpv::LibraryLocation found = mpv::locateLibrary();
    if (!found.error.isEmpty()) {
        return found.error;
    }
    return std::nullopt;
}

}  // namespace corvane
