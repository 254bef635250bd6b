#include "platform/allocator_limits.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtGlobal>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

bool limitAllocatorRetention() {
#if defined(__GLIBC__)
    for (const char* name : {"MALLOC_ARENA_MAX", "MALLOC_MMAP_THRESHOLD_", "GLIBC_TUNABLES"}) {
        if (std::getenv(name)) {
            return false;
        }
    }
    // Two arenas: the UI thread's and one the others share; measured against eight per
    // core, the session's memory stops growing with each play.
    const bool arenas = mallopt(M_ARENA_MAX, 2) == 1;
    // Setting it also stops glibc from raising it after a large block is freed.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kAllocatorMapThreshold) == 1;
    return arenas && mapped;
#else
    return false;
#endif
}

namespace {

QAtomicInt returns;

void restartQuietTimer() {
    QCoreApplication* app = QCoreApplication::instance();
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kFreedMemoryQuietMs);
        QObject::connect(timer, &QTimer::timeout, app, [] {
            // Off the UI thread: after a grid was scrolled to its end and back, handing
            // the pages back took 10-18 ms.
            QThreadPool::globalInstance()->start([] {
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
                returns.fetchAndAddRelaxed(1);
            });
        });
    }
    timer->start();
}

}  // namespace

void returnFreedMemoryWhenQuiet() {
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        restartQuietTimer();
    } else {
        QMetaObject::invokeMethod(app, &restartQuietTimer, Qt::QueuedConnection);
    }
#endif
}

int freedMemoryReturns() {
    return returns.loadRelaxed();
}

}  // namespace corvane
