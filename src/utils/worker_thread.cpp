#include "worker_thread.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThread>

namespace corvane {

namespace {

// The threads that run; stopped together with the application object. Never destroyed: a
// process-wide owner goes after them.
QMutex& liveMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}
QSet<WorkerThread*>& live() {
    static auto* threads = new QSet<WorkerThread*>;
    return *threads;
}

}  // namespace

WorkerThread::WorkerThread(QString name) : m_name(std::move(name)) {}

WorkerThread::~WorkerThread() {
    stop();
}

QObject* WorkerThread::context() {
    QMutexLocker lock(&m_mutex);
    if (m_stopped) {
        return nullptr;
    }
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(m_name);
        m_context = new QObject;
        m_context->moveToThread(m_thread.get());
        // Deleted on the thread as it ends, with every child.
        QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        QMutexLocker liveLock(&liveMutex());
        static const bool routine = [] {
            qAddPostRoutine(&WorkerThread::stopAll);
            return true;
        }();
        Q_UNUSED(routine);
        live().insert(this);
    }
    return m_context;
}

void WorkerThread::stop() {
    std::unique_ptr<QThread> thread;
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        thread = std::move(m_thread);
        m_context = nullptr;
    }
    if (thread) {
        {
            QMutexLocker liveLock(&liveMutex());
            live().remove(this);
        }
        thread->quit();
        thread->wait();
    }
}

void WorkerThread::stopAll() {
    QList<WorkerThread*> threads;
    {
        QMutexLocker liveLock(&liveMutex());
        threads = live().values();
    }
    for (WorkerThread* thread : threads) {
        thread->stop();
    }
}

}  // namespace corvane
