#pragma once
// The cast service of the casting layer: one discovery manager and one active session.
// connect() drops the previous session (its errors ignored), asks the session factory for
// a new one and keeps it as the active session only once it is connected.

#include <QObject>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "cast/cast_receiver.h"
#include "cast/discovery/cast_discovery_manager.h"

namespace corvane::cast {

// Sessions are QObjects that may still have work in flight when dropped: they are
// deleted through the event loop.
struct CastSessionDeleter {
    void operator()(CastSession* session) const;
};
using CastSessionPtr = std::unique_ptr<CastSession, CastSessionDeleter>;

using CastSessionFactory = std::function<CastSessionPtr(const CastReceiverDevice&)>;

class CastService : public QObject {
    Q_OBJECT
public:
    CastService(std::unique_ptr<CastDiscoveryManager> manager, CastSessionFactory factory,
                QObject* parent = nullptr);
    ~CastService() override;

    // Starts a scan; the manager's devicesChanged and finished are its stream.
    CastDiscoveryManager* startDiscovery();
    void stopDiscovery();
    CastDiscoveryManager* discoveryManager() const { return m_manager.get(); }

    // Fails with the new session's connect failure; the previous session then stays the
    // active one (disconnected).
    QCoro::Task<CastSession*> connect(CastReceiverDevice device);
    CastSession* activeSession() const { return m_active.get(); }

    // Stops discovery, disposes the providers, disconnects the active session (its errors
    // ignored) and forgets it. Runs once.
    void dispose();
    // The same, but waits for the active session's disconnect to end (its errors
    // ignored); the service itself may be gone by then.
    QCoro::Task<void> disposeAndWait();
    bool isDisposed() const { return m_disposed; }

private:
    std::unique_ptr<CastDiscoveryManager> m_manager;
    CastSessionFactory m_factory;
    CastSessionPtr m_active;
    bool m_disposed = false;
};

// Disconnects a session that is no longer wanted, swallowing every failure, and frees it
// afterwards.
void dropCastSession(CastSessionPtr session);

}  // namespace corvane::cast
