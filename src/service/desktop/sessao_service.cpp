/*
 * Holds the current session in memory and lines up the file operations behind it. save and clear
 * change the memory first and then wait for a turn; restore waits for its turn before it reads.
 * Each turn waits for the one taken just before it, which keeps the file work in call order.
 */
#include "service/desktop/sessao_service.h"

#include <QCoroSignal>

namespace corvane {

namespace {

// Finishes a turn however the operation ends.
struct TurnRelease {
    std::shared_ptr<detail::SessionTurn> turn;
    // Runs on an exception as well; without it every later operation would wait forever.
    ~TurnRelease() { turn->finish(); }
};

}  // namespace

SessaoService& SessaoService::instance() {
    static SessaoService* shared = new SessaoService();
    return *shared;
}

SessaoService::SessaoService(SessionStorageService storage) : m_storage(std::move(storage)) {}

SessaoService::~SessaoService() = default;

void SessaoService::useStorage(SessionStorageService storage) {
    m_storage = std::move(storage);
    m_session.reset();
    ++m_changes;
}

QCoro::Task<std::shared_ptr<detail::SessionTurn>> SessaoService::waitForTurn() {
    std::shared_ptr<detail::SessionTurn> previous = m_lastTurn;
    auto mine = std::make_shared<detail::SessionTurn>();
    // Joined before the first suspension, so calls A, B, C make B wait for A and C for B. The
    // local previous keeps the awaited turn alive.
    m_lastTurn = mine;
    if (previous && !previous->finished) {
        co_await qCoro(previous.get(), &detail::SessionTurn::done);
    }
    co_return mine;
}

QCoro::Task<void> SessaoService::save(AuthSessionModel session) {
    m_session = session;
    ++m_changes;
    std::shared_ptr<detail::SessionTurn> turn = co_await waitForTurn();
    TurnRelease release{turn};
    // A failed write throws from here to the caller, while release still ends the turn.
    co_await m_storage.write(std::move(session));
}

QCoro::Task<std::optional<AuthSessionModel>> SessaoService::restore() {
    std::shared_ptr<detail::SessionTurn> turn = co_await waitForTurn();
    TurnRelease release{turn};
    const quint64 changesBefore = m_changes;
    std::optional<AuthSessionModel> stored = co_await m_storage.read();
    // A save or clear that came while the file was being read is newer than the file:
    // the stored session must not replace it in memory.
    if (m_changes == changesBefore) {
        m_session = stored;
    }
    co_return std::optional<AuthSessionModel>(stored);
}

QCoro::Task<void> SessaoService::clear() {
    m_session.reset();
    ++m_changes;
    std::shared_ptr<detail::SessionTurn> turn = co_await waitForTurn();
    TurnRelease release{turn};
    co_await m_storage.clear();
}

}  // namespace corvane
