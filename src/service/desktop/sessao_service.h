#pragma once
// The process-wide holder of the current session, mirrored in "session.json".

#include <QObject>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "service/desktop/session_storage_service.h"

namespace corvane {

namespace detail {

// One file operation's place in line; done() is emitted when it has finished.
class SessionTurn : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    void finish() {
        finished = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

}  // namespace detail

class SessaoService {
public:
    static SessaoService& instance();

    explicit SessaoService(SessionStorageService storage = SessionStorageService());
    ~SessaoService();
    SessaoService(const SessaoService&) = delete;
    SessaoService& operator=(const SessaoService&) = delete;

    const std::optional<AuthSessionModel>& session() const { return m_session; }

    // Sets session() at once, then writes the file. Overlapping saves and clears reach
    // the file in call order, so it always ends with the last one. Write failures reach
    // the caller; the in-memory session has already changed.
    QCoro::Task<void> save(AuthSessionModel session);
    // Reads the file into session() (none included) and returns it. Read failures reach
    // the caller (see SessionStorageService::read).
    QCoro::Task<std::optional<AuthSessionModel>> restore();
    // Empties session() at once, then deletes the file.
    QCoro::Task<void> clear();

    const SessionStorageService& storage() const { return m_storage; }
    // Replaces where sessions are kept (tests give a storage with their own protection);
    // the in-memory session is emptied.
    void useStorage(SessionStorageService storage);

private:
    // Waits until every earlier file operation has finished; returns this call's turn.
    QCoro::Task<std::shared_ptr<detail::SessionTurn>> waitForTurn();

    SessionStorageService m_storage;
    std::optional<AuthSessionModel> m_session;
    quint64 m_changes = 0;  // saves and clears so far
    std::shared_ptr<detail::SessionTurn> m_lastTurn;
};

}  // namespace corvane
