#include "mpv_probe.h"

#include <mpv/client.h>

namespace corvane {

std::optional<QString> probeMediaEngine() {
    mpv_handle* handle = mpv_create();
    if (!handle) {
        return QStringLiteral("libmpv could not create a player (mpv_create failed)");
    }
    // The same closed configuration the player uses: nothing from the user's mpv set-up.
    mpv_set_option_string(handle, "config", "no");
    mpv_set_option_string(handle, "load-scripts", "no");
    mpv_set_option_string(handle, "ytdl", "no");
    mpv_set_option_string(handle, "input-default-bindings", "no");
    mpv_set_option_string(handle, "osc", "no");
    mpv_set_option_string(handle, "vo", "null");
    mpv_set_option_string(handle, "ao", "null");
    const int status = mpv_initialize(handle);
    mpv_terminate_destroy(handle);
    if (status < 0) {
        return QStringLiteral("libmpv initialisation failed: %1")
            .arg(QString::fromUtf8(mpv_error_string(status)));
    }
    return std::nullopt;
}

}  // namespace corvane
