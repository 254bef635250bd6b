#pragma once
// One answer a Chromecast session waits for (a launch, a load): the message handler
// settles it, the waiting coroutine gives up at its limit. What the answer carried is
// kept as a few texts, never as the received JSON.

#include <QHash>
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
    using Texts = QHash<QString, QString>;

    bool settled() const { return m_settled; }
    const std::optional<QString>& error() const { return m_error; }
    // A text of the answer; "" when it had none under key.
    QString text(const QString& key) const { return m_texts.value(key); }

    // Keeps the answer's top-level text members, each cut to the receiver-text cap.
    void succeed(const nlohmann::ordered_json& answer);
    void succeed(Texts texts);
    void fail(const QString& error);

    // True once settled; false when the limit ran out first.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);

Q_SIGNALS:
    void done();

private:
    bool m_settled = false;
    std::optional<QString> m_error;
    Texts m_texts;
};

}  // namespace corvane::cast
