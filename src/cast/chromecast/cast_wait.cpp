#include "cast/chromecast/cast_wait.h"

#include <QCoroSignal>

namespace corvane::cast {

void CastWait::succeed(nlohmann::ordered_json answer) {
    if (m_settled) {
        return;
    }
    m_settled = true;
    m_answer = std::move(answer);
    emit done();
}

void CastWait::fail(const QString& error) {
    if (m_settled) {
        return;
    }
    m_settled = true;
    m_error = error;
    emit done();
}

QCoro::Task<bool> CastWait::wait(std::chrono::milliseconds limit) {
    if (m_settled) {
        co_return true;
    }
    const auto result = co_await qCoro(this, &CastWait::done, limit);
    co_return result.has_value() || m_settled;
}

}  // namespace corvane::cast
