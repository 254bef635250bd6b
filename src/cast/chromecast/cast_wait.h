#pragma once
// One answer a Chromecast session waits for (a launch, a load): the message handler
// settles it, the waiting coroutine gives up at its limit.

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include <QCoroTask>
#include <nlohmann/json.hpp>

namespace corvane::cast {

class CastWait : public QObject {
    Q_OBJECT
public:
    bool settled() const { return m_settled; }
    const std::optional<QString>& error() const { return m_error; }
    const nlohmann::ordered_json& answer() const { return m_answer; }

    void succeed(nlohmann::ordered_json answer);
    void fail(const QString& error);

    // True once settled; false when the limit ran out first.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);

Q_SIGNALS:
    void done();

private:
    bool m_settled = false;
    std::optional<QString> m_error;
    nlohmann::ordered_json m_answer;
};

}  // namespace corvane::cast
