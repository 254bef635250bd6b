#pragma once
// The home screen's durations (the film-reel badge has its own). Screens built from QML take
// standard(); tests shorten it before they build a screen, or hand their own to a state built in
// C++.

#include <chrono>

namespace corvane {

struct HomeTimings {
    // The delayed check for a pending onboarding import, and the watch of a hidden one.
    std::chrono::milliseconds recoveryCheckDelay{4000};
    std::chrono::milliseconds hiddenRecoveryInterval{3000};
    // The account menu stays open this long after the pointer has left it.
    std::chrono::milliseconds menuCloseGrace{160};

    static HomeTimings& standard() {
        static HomeTimings timings;
        return timings;
    }
};

}  // namespace corvane
