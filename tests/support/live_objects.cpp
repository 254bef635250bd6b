/*
 * Swaps two entries of Qt's hook table for its own functions, which keep a map of living objects
 * and their creation numbers. The hooks are plain functions, so they reach the counter through
 * s_current, and m_mutex guards the map because objects may come and go on several threads.
 */
#include "live_objects.h"

#include <QCoreApplication>
#include <QEvent>

// QtCore's hook table (qhooks_p.h): exported for tools, stable across Qt versions.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace corvane::test {

namespace {
constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;
}  // namespace

LiveObjects* LiveObjects::s_current = nullptr;

LiveObjects::LiveObjects() {
    m_previousAdd = qtHookData[kAddQObject];
    m_previousRemove = qtHookData[kRemoveQObject];
    s_current = this;
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&LiveObjects::added);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&LiveObjects::removed);
}

LiveObjects::~LiveObjects() {
    qtHookData[kAddQObject] = m_previousAdd;
    qtHookData[kRemoveQObject] = m_previousRemove;
    s_current = nullptr;
}

void LiveObjects::added(QObject* object) {
    if (s_current) {
        QMutexLocker lock(&s_current->m_mutex);
        // Numbers start at 1, so with the initial mark of 0 every recorded object counts as made
        // since the mark.
        s_current->m_live.insert(object, ++s_current->m_made);
    }
}

void LiveObjects::removed(QObject* object) {
    if (s_current) {
        QMutexLocker lock(&s_current->m_mutex);
        s_current->m_live.remove(object);
    }
}

qsizetype LiveObjects::count() const {
    QMutexLocker lock(&m_mutex);
    return m_live.size();
}

void LiveObjects::mark() {
    QMutexLocker lock(&m_mutex);
    m_mark = m_made;
}

QStringList LiveObjects::madeSinceMark() const {
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (it.value() > m_mark) {
            // The class is read here and not in added(), because while QObject's constructor runs,
            // metaObject() does not yet give the derived class.
            names << QString::fromLatin1(it.key()->metaObject()->className());
        }
    }
    names.sort();
    return names;
}

void LiveObjects::flushDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Events handled here may call deleteLater() again; the second pass takes those deletions.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace corvane::test
