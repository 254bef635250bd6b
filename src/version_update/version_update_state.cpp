/*
 * Keeps the screen timings and the last update result in function-local statics, built on first
 * call and shared by all callers, and derives from that result whether the optional notice is due.
 */
#include "version_update/version_update_state.h"

namespace corvane {

VersionUpdateUiTimings& VersionUpdateUiTimings::defaults() {
    static VersionUpdateUiTimings timings;
    return timings;
}

VersionUpdateState& VersionUpdateState::instance() {
    static VersionUpdateState state;
    return state;
}

void VersionUpdateState::store(const VersionUpdateResult& result) {
    lastResult = result;
    // Example: optional, postponed, then a result without a manifest: the flag clears.
    if (!(result.decision == VersionUpdateDecision::optional && result.manifest)) {
        optionalNoticeDismissed = false;
    }
}

bool VersionUpdateState::shouldShowOptionalNotice() const {
    return lastResult && lastResult->decision == VersionUpdateDecision::optional &&
           lastResult->manifest && !optionalNoticeDismissed;
}

void VersionUpdateState::reset() {
    lastResult.reset();
    optionalNoticeDismissed = false;
}

}  // namespace corvane
