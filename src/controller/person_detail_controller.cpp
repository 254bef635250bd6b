#include "controller/person_detail_controller.h"

#include "controller/error_text.h"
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
    std::optional<PersonDetailModel> record;
    std::exception_ptr failure;
    try {
        record = co_await m_service.detail(token, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    if (record) {
        m_detail = record;
    }
    if (serial != m_serial || !m_future) {
        co_return;
    }
    if (record) {
        m_future->state = PersonDetailFuture::State::Delivered;
        m_future->result = std::move(record);
    } else {
        m_future->state = PersonDetailFuture::State::Failed;
        m_future->failure = failure;
        m_future->errorText = errorText(failure);
    }
    Q_EMIT detailFutureFinished();
}

}  // namespace corvane
