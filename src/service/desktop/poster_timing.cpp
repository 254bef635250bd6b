/*
 * Keeps the first time of each named mark, and the set of distinct pictures asked for, in one
 * record guarded by a mutex. The writers do nothing while the debug level is off, so the readers
 * then find -1 and 0.
 */
#include "poster_timing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcPosterTiming, "corvane.timing.poster", QtInfoMsg)

namespace corvane::posterTiming {

namespace {

struct Marks {
    QMutex mutex;
    // Read without the mutex: it is started in the constructor and only read afterwards.
    QElapsedTimer clock;
    QHash<QByteArray, qint64> first;
    QSet<QString> asked;
    Marks() { clock.start(); }
};

// Built on first use, so a call during another file's static initialisation works too.
Marks& marks() {
    static Marks m;
    return m;
}

// Started with the process, so every mark shares one clock.
[[maybe_unused]] const bool kClockStarted = (marks(), true);

}  // namespace

bool enabled() {
    return lcPosterTiming().isDebugEnabled();
}

qint64 now() {
    return marks().clock.elapsed();
}

void mark(const char* name) {
    if (!enabled()) {
        return;
    }
    Marks& m = marks();
    // Taken before the lock, so waiting for the mutex does not add to the time.
    const qint64 at = m.clock.elapsed();
    {
        QMutexLocker lock(&m.mutex);
        if (m.first.contains(name)) {
            return;
        }
        m.first.insert(name, at);
    }
    qCDebug(lcPosterTiming).noquote() << "[Timing]" << name << at << "ms";
}

qint64 markAt(const char* name) {
    Marks& m = marks();
    QMutexLocker lock(&m.mutex);
    return m.first.value(name, -1);
}

void noteImageAsked(const QString& bucket, const QString& url) {
    if (!enabled()) {
        return;
    }
    Marks& m = marks();
    QMutexLocker lock(&m.mutex);
    // The newline keeps the parts apart: "ab" with "c" and "a" with "bc" stay two entries.
    m.asked.insert(bucket + QLatin1Char('\n') + url);
}

int distinctImagesAsked() {
    Marks& m = marks();
    QMutexLocker lock(&m.mutex);
    return int(m.asked.size());
}

}  // namespace corvane::posterTiming
