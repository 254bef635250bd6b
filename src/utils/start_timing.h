#pragma once
// Start-up timing marks for the start benchmark. They go to the debug category
// "corvane.timing", which is off unless QT_LOGGING_RULES turns it on, so they never reach
// the normal log. Each line reads "[TIMING] <mark> <ms since main> ms mono_ns=<ns>", the
// last being the steady clock (CLOCK_MONOTONIC) at the mark, comparable across processes.

#include <QLoggingCategory>

class QQuickWindow;

Q_DECLARE_LOGGING_CATEGORY(lcTiming)

namespace corvane::timing {

// First thing in main(): the clock the other marks count from.
void markMain();
// Logs the mark once per name.
void mark(const char* name);
// Marks "first-frame" at the window's first swapped frame and "signin-form-drawn" at the
// first frame swapped after an item named `formObjectName` is visible in the scene; while
// the category is on, every swapped frame is counted too ("frame <n>"), so a benchmark
// can tell an idle window from one that keeps redrawing.
void watchFrames(QQuickWindow* window, const char* formObjectName = "loginPanel");

}  // namespace corvane::timing
