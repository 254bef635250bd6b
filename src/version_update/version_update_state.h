#pragma once
// The update check's result, kept for the whole process: the gate stores it, the
// optional-update notice on the home screen reads it.

#include <chrono>
#include <optional>

#include "model/version_update_manifest.h"

namespace corvane {

// Durations of the update screens; tests shorten them before building any screen.
struct VersionUpdateUiTimings {
    std::chrono::milliseconds noticeDelay{8000};

    static VersionUpdateUiTimings& defaults();
};

class VersionUpdateState {
public:
    static VersionUpdateState& instance();

    std::optional<VersionUpdateResult> lastResult;
    bool optionalNoticeDismissed = false;

    // A repeated optional result keeps an earlier postponement; any other clears it.
    void store(const VersionUpdateResult& result);
    bool shouldShowOptionalNotice() const;
    // Back to the start of a process (tests).
    void reset();
};

}  // namespace corvane
