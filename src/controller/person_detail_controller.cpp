/*
 * Loads a person's record in a coroutine nobody awaits and settles m_future with the outcome. Each
 * start puts a fresh running future in place and raises m_serial; loadDetail() carries its own
 * number and settles the future only while that number is the newest.
 */
#include "controller/person_detail_controller.h"

#include "controller/attempt.h"
#include "utils/guarded.h"

namespace corvane {

PersonDetailController::PersonDetailController(QObject* parent) : QObject(parent) {}

void PersonDetailController::loadInitial(const QString& accessToken, qint64 tmdbPersonId) {
    m_accessToken = accessToken;
    m_tmdbPersonId = tmdbPersonId;
    startLoad();
}

void PersonDetailController::retry() {
    startLoad();
    Q_EMIT changed();
}

void PersonDetailController::startLoad() {
    m_future = PersonDetailFuture{};
    // Nobody waits for the task: it runs on and frees itself.
    (void)loadDetail(++m_serial);
}

QCoro::Task<void> PersonDetailController::loadDetail(quint64 serial) {
    auto alive = guard(this);
    const QString token = m_accessToken;
    const qint64 id = m_tmdbPersonId;
    Outcome<PersonDetailModel> record = co_await attempt(m_service.detail(token, id));
    if (!alive) {
        co_return;
    }
    if (record) {
        // Kept even when a retry has overtaken this load: if load 1 answers while 2 runs, the
        // future stays running. This is a copy, as the record is moved out below.
        m_detail = *record;
    }
    if (serial != m_serial || !m_future) {
        co_return;
    }
    if (record) {
        m_future->state = PersonDetailFuture::State::Delivered;
        m_future->result = std::move(*record);
    } else {
        m_future->state = PersonDetailFuture::State::Failed;
        m_future->failure = record.failure();
        m_future->errorText = record.errorText();
    }
    Q_EMIT detailFutureFinished();
}

}  // namespace corvane
