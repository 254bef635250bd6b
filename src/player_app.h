#pragma once
// The application root: starts the toolkit and the media engine, shapes the window and
// loads PlayerApp.qml. main() only hands over to runPlayerApp.

#include <chrono>
#include <functional>

#include "platform/mpv/mpv_probe.h"

class QQuickWindow;

namespace corvane {

// Spacing of the after-first-frame sequence; tests shorten it.
struct FirstFrameTiming {
    std::chrono::milliseconds showDelay{500};
    std::chrono::milliseconds maximizeDelay{500};
    std::chrono::milliseconds focusDelay{500};
};

// What the sequence does at each step; empty members use the window shell.
struct FirstFrameActions {
    std::function<void()> show;
    std::function<void()> maximize;
    std::function<void()> focus;
};

struct StartOptions {
    MediaEngineProbe probeMediaEngine = corvane::probeMediaEngine;
    FirstFrameTiming firstFrameTiming;
    // Runs once the window is shown, just before the event loop starts; the whole-app
    // tests drive the app from here.
    std::function<void(QQuickWindow*)> started;
};

class PlayerApp {
public:
    // After the window's first frame: wait, show; wait, maximise; wait, focus. Scheduled
    // once per process, so a rebuilt root does not maximise the window again. Returns true
    // when this call scheduled it.
    static bool maximizeAfterFirstFrame(QQuickWindow* window, const FirstFrameTiming& timing = {},
                                        FirstFrameActions actions = {});
    static bool firstFrameSequenceScheduled();
};

// The whole start; returns the process exit code.
int runPlayerApp(int& argc, char** argv, const StartOptions& options = {});

}  // namespace corvane
