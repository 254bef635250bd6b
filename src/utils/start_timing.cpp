#include "utils/start_timing.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <atomic>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcTiming, "corvane.timing", QtInfoMsg)

namespace corvane::timing {

namespace {

struct Clock {
    QElapsedTimer sinceMain;
    qint64 mainMonotonicNs = 0;
    QMutex mutex;
    QSet<QByteArray> logged;
};

Clock& clock() {
    static Clock c;
    return c;
}

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// False for an item inside a screen built ahead of its turn beneath the one shown (its
// holder says so with a "builtAhead" property): such a screen is drawn but covered.
bool shownToTheUser(const QQuickItem* item) {
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (p->property("builtAhead").toBool()) {
            return false;
        }
    }
    return item->isVisible();
}

}  // namespace

void markMain() {
    Clock& c = clock();
    c.mainMonotonicNs = monotonicNs();
    c.sinceMain.start();
    if (lcTiming().isDebugEnabled()) {
        qCDebug(lcTiming).noquote()
            << QStringLiteral("[TIMING] main 0.000 ms mono_ns=%1").arg(c.mainMonotonicNs);
    }
}

void mark(const char* name) {
    if (!lcTiming().isDebugEnabled()) {
        return;
    }
    Clock& c = clock();
    {
        QMutexLocker lock(&c.mutex);
        if (c.logged.contains(name)) {
            return;
        }
        c.logged.insert(name);
    }
    const qint64 elapsed = c.sinceMain.isValid() ? c.sinceMain.nsecsElapsed() : 0;
    qCDebug(lcTiming).noquote() << QStringLiteral("[TIMING] %1 %2 ms mono_ns=%3")
                                       .arg(QLatin1String(name))
                                       .arg(elapsed / 1e6, 0, 'f', 3)
                                       .arg(monotonicNs());
}

void watchFrames(QQuickWindow* window, const char* formObjectName) {
    if (!window || !lcTiming().isDebugEnabled()) {
        return;
    }
    // Seen on the UI thread before a scene synchronisation, armed by that synchronisation
    // (render thread, after the previous frame's swap), so the mark falls on the first frame
    // that holds the form, not on the frame before it.
    auto formSeen = std::make_shared<std::atomic_bool>(false);
    auto formInScene = std::make_shared<std::atomic_bool>(false);
    auto frames = std::make_shared<std::atomic_int>(0);
    const QString formName = QString::fromLatin1(formObjectName);
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(window, &QQuickWindow::afterAnimating, window,
                              [window, formName, formSeen, watch] {
                                  auto* form = window->findChild<QQuickItem*>(formName);
                                  if (form && shownToTheUser(form) && form->width() > 0) {
                                      formSeen->store(true);
                                      QObject::disconnect(*watch);
                                  }
                              });
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [formSeen, formInScene] {
            if (formSeen->load()) {
                formInScene->store(true);
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [formInScene, frames] {
            const int n = ++*frames;
            if (n == 1) {
                mark("first-frame");
            }
            if (formInScene->load()) {
                mark("signin-form-drawn");
            }
            qCDebug(lcTiming).noquote() << QStringLiteral("[TIMING] frame %1").arg(n);
        },
        Qt::DirectConnection);
}

}  // namespace corvane::timing
