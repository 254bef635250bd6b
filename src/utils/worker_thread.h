#pragma once
// A thread with an event loop of its own for a service's work: started at the first use,
// ended with its owner or with the application object, whichever comes first (before the
// network and the event dispatchers the work uses are gone).

#include <QMutex>
#include <QString>
#include <memory>

class QObject;
class QThread;

namespace corvane {

class WorkerThread {
public:
    explicit WorkerThread(QString name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The object to queue work on; it lives on the thread, and objects the work makes as its
    // children go with it. None once the thread has been stopped.
    QObject* context();
    // Ends the thread; work still under way ends with it, unfinished.
    void stop();

private:
    static void stopAll();

    const QString m_name;
    QMutex m_mutex;
    bool m_stopped = false;
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr;
};

}  // namespace corvane
