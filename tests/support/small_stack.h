#pragma once
// Runs some work on a thread with a small stack (1 MiB, the stack the Windows main
// thread has), so a test proves that a reader of hostile input needs no more than that,
// whatever the stack of the machine running the tests.

#include <QThread>
#include <functional>
#include <string>

namespace corvane::test {

inline constexpr uint kSmallStackBytes = 1024 * 1024;

// Runs work on a thread of stackBytes and waits for its end; false when the work did not
// run to its end there (the thread could not start with that stack).
inline bool runOnSmallStack(const std::function<void()>& work, uint stackBytes = kSmallStackBytes) {
    bool ran = false;
    QThread* thread = QThread::create([&work, &ran] {
        work();
        ran = true;
    });
    thread->setStackSize(stackBytes);
    thread->start();
    thread->wait();
    delete thread;
    return ran;
}

// JSON text nested depth levels deep: an object whose member "a" opens the levels, each
// one an array.
inline std::string deeplyNested(int depth, const std::string& before = R"({"a":)",
                                const std::string& after = "}") {
    return before + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + after;
}

}  // namespace corvane::test
