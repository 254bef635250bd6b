#pragma once
// Counts the QObjects alive while it lives, through the hook table QtCore keeps for tools
// such as debuggers (qtHookData: slot 3 is called from every QObject's constructor, slot 4
// from its destructor). One counter at a time; tests use it to show that an operation
// gives back every object it made.

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>

namespace corvane::test {

class LiveObjects {
public:
    LiveObjects();
    ~LiveObjects();
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    qsizetype count() const;
    // The class of every object made since `mark` and still alive, for a failure message.
    QStringList madeSinceMark() const;
    void mark();
    // Runs the deferred deletions (deleteLater) that are due.
    static void flushDeletions();

private:
    static void added(QObject* object);
    static void removed(QObject* object);
    static LiveObjects* s_current;
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
    mutable QMutex m_mutex;           // objects of Qt's network threads are counted too
    QHash<QObject*, quint64> m_live;  // the object and the order it was made in
    quint64 m_made = 0;
    quint64 m_mark = 0;
};

}  // namespace corvane::test
