/*
 * Owns the discovery manager and at most one active session, and replaces that session on connect.
 * A connect disconnects the old session, has the factory build a new one and stores it only after
 * its own connect has succeeded. Disposal sets a flag that a connect still waiting sees when it
 * resumes. Dropped sessions are disconnected with their errors swallowed and freed through the
 * event loop.
 */
#include "cast/cast_service.h"

#include <QPointer>

#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane::cast {

namespace {

QCoro::Task<void> disconnectQuietly(CastSession* session) {
    try {
        co_await session->disconnect();
    } catch (const std::exception& error) {
        qCDebug(lcCast).noquote() << "CastService: disconnect of the previous session failed:"
                                  << error.what();
    } catch (...) {
        qCDebug(lcCast) << "CastService: disconnect of the previous session failed";
    }
}

// Taking the session by value moves it into the coroutine's frame, which keeps it alive until the
// disconnect has ended and then frees it.
QCoro::Task<void> dropDetached(CastSessionPtr session) {
    co_await disconnectQuietly(session.get());
}

}  // namespace

void CastSessionDeleter::operator()(CastSession* session) const {
    if (session) {
        session->deleteLater();
    }
}

void dropCastSession(CastSessionPtr session) {
    if (session) {
        dropDetached(std::move(session));
    }
}

CastService::CastService(std::unique_ptr<CastDiscoveryManager> manager, CastSessionFactory factory,
                         QObject* parent)
    : QObject(parent), m_manager(std::move(manager)), m_factory(std::move(factory)) {}

CastService::~CastService() {
    dispose();
}

CastDiscoveryManager* CastService::startDiscovery() {
    if (m_disposed) {
        return nullptr;
    }
    m_manager->start();
    return m_manager.get();
}

void CastService::stopDiscovery() {
    if (!m_disposed) {
        m_manager->stop();
    }
}

QCoro::Task<CastSession*> CastService::connect(CastReceiverDevice device) {
    auto alive = guard(this);
    if (m_disposed) {
        throw CastError(QStringLiteral("Servico de cast encerrado"));
    }
    if (m_active) {
        // The old session stays in m_active during the attempt, so a failure further down leaves
        // it there.
        QPointer<CastSession> previous = m_active.get();
        co_await disconnectQuietly(previous.data());
        if (!alive) {
            throw CastError(QStringLiteral("Servico de cast encerrado"));
        }
    }
    CastSessionPtr session = m_factory(device);
    if (!session) {
        throw CastError(QStringLiteral("Receptor sem sessao disponivel"));
    }
    QPointer<CastSession> pending = session.get();
    co_await session->connect();
    // Both waits can outlast the service, so alive is tested before any member is read. A
    // dispose() during the wait also ends here, and the freshly connected session is dropped
    // instead of stored.
    if (!alive || m_disposed) {
        dropCastSession(std::move(session));
        throw CastError(QStringLiteral("Servico de cast encerrado"));
    }
    // The previous session was disconnected above; it is freed now that the new one
    // stands.
    m_active = std::move(session);
    // The caller only borrows this pointer; the service goes on owning the session.
    co_return pending.data();
}

void CastService::dispose() {
    if (m_disposed) {
        return;
    }
    // Set before the teardown, so that a repeated call, including the one from the destructor,
    // returns at once.
    m_disposed = true;
    m_manager->dispose();
    dropCastSession(std::move(m_active));
}

QCoro::Task<void> CastService::disposeAndWait() {
    // After an earlier dispose() this returns immediately, even if that call's disconnect is still
    // running.
    if (m_disposed) {
        co_return;
    }
    m_disposed = true;
    m_manager->dispose();
    // The session lives in this frame, so the wait needs nothing of the service.
    CastSessionPtr session = std::move(m_active);
    if (session) {
        co_await disconnectQuietly(session.get());
    }
}

}  // namespace corvane::cast
