/*
 * Holds the outcome of one request until the coroutine waiting for it reads it. The first
 * succeed() or fail() decides; later ones change nothing and emit nothing.
 */
#include "cast/chromecast/cast_wait.h"

#include <QCoroSignal>
#include <string_view>

#include "cast/cast_metadata.h"
#include "utils/bounded_json.h"

namespace corvane::cast {

namespace {

// An answer the session waits for has a handful of members.
constexpr qsizetype kMaxAnswerTexts = 64;

}  // namespace

void CastWait::succeed(const nlohmann::ordered_json& answer) {
    Texts texts;
    if (answer.is_object()) {
        for (auto it = answer.begin(); it != answer.end() && texts.size() < kMaxAnswerTexts; ++it) {
            if (it.value().is_string()) {
                texts.insert(
                    json::capText(std::string_view(it.key()), kMaxMetadataKeyChars),
                    json::capText(std::string_view(it.value().get_ref<const std::string&>()),
                                  kMaxReceiverTextChars));
            }
        }
    }
    succeed(std::move(texts));
}

void CastWait::succeed(Texts texts) {
    if (m_settled) {
        return;
    }
    // The outcome is stored before done() is emitted, since whatever runs inside the emit reads
    // it.
    m_settled = true;
    m_texts = std::move(texts);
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
    // An answer that came before the wait has already emitted done(); waiting for the signal now
    // would only run into the limit.
    if (m_settled) {
        co_return true;
    }
    const auto result = co_await qCoro(this, &CastWait::done, limit);
    // An answer that settled just as the limit ran out still counts.
    co_return result.has_value() || m_settled;
}

}  // namespace corvane::cast
