#pragma once
// Helpers every test program shares: a private per-user folder, coroutine runners.

#include <QString>
#include <QTemporaryDir>
#include <chrono>

#include <QCoroTask>

#include "test_wait.h"

namespace corvane::test {

// Points APPDATA, LOCALAPPDATA and the XDG folders at a fresh temporary folder for the
// life of the object, so no test touches the real user's files.
class TempUserDirs {
public:
    TempUserDirs();
    ~TempUserDirs();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Runs the event loop until cond() is true or the time runs out; returns cond().
template <typename Cond>
bool waitUntil(Cond cond, std::chrono::milliseconds limit = std::chrono::milliseconds(kWaitMs));

}  // namespace corvane::test

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Cond>
bool corvane::test::waitUntil(Cond cond, std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    while (!cond()) {
        if (deadline.hasExpired()) {
            return cond();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
