#pragma once
// A scripted cast service for the player's cast actions: every call is held until the test
// answers it (with a value or a failure), unless an answer is set to be given at once. It
// keeps one remote session the way the casting layer does: a start drops the session there
// was (its streams report disconnected), a successful start makes the new one, and a
// disconnect ends it.

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>

#include "service/cast/player_cast_service_interface.h"

namespace corvane::test {

// A receiver as a scan reports it.
CastDeviceModel castReceiver(const QString& id, const QString& name,
                             CastCapability capability = CastCapability::dlna);
// A reading with a timeline (seconds).
CastPlaybackDiagnostic castReading(std::optional<qint64> positionSeconds,
                                   std::optional<qint64> durationSeconds,
                                   const QString& state = QStringLiteral("PLAYING"));

// One call; its caller goes on inside the answer, so a test sees the outcome as soon as the
// answer returns.
class HeldCastCall {
public:
    enum class Kind { discover, start, alive, reading, disconnect };

    explicit HeldCastCall(Kind kind) : kind(kind) {}
    HeldCastCall(const HeldCastCall&) = delete;
    HeldCastCall& operator=(const HeldCastCall&) = delete;

    const Kind kind;
    // start, alive, reading: the receiver asked about.
    CastDeviceModel device;
    // start: the stream and how it is shown.
    QString streamUrl;
    QString title;
    std::optional<QString> posterUrl;
    std::chrono::milliseconds startPosition{0};

    bool answered() const { return m_answered; }
    // Each completes the call once; a second answer is a fault of the test.
    void succeed();
    void answerDevices(QList<CastDeviceModel> list);
    void answerAlive(bool value);
    void answerReading(CastPlaybackDiagnostic value);
    void fail(const QString& message);

    QList<CastDeviceModel> devices;
    bool alive = false;
    CastPlaybackDiagnostic reading;
    std::optional<QString> failure;

    // co_await call: until it is answered.
    auto operator co_await() {
        struct Awaiter {
            HeldCastCall* call;
            bool await_ready() const noexcept { return call->m_answered; }
            void await_suspend(std::coroutine_handle<> caller) noexcept { call->m_caller = caller; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    void finish();
    bool m_answered = false;
    std::coroutine_handle<> m_caller;
};

class FakePlayerCastService : public QObject, public PlayerCastServiceInterface {
    Q_OBJECT
public:
    using Kind = HeldCastCall::Kind;

    QCoro::Task<QList<CastDeviceModel>> discoverDevices() override;
    QCoro::Task<void> startCast(CastDeviceModel device, QString streamUrl, QString title,
                                std::optional<QString> posterUrl,
                                std::chrono::milliseconds startPosition) override;
    std::unique_ptr<CastSessionStatusStream> activeSessionStatusStream() const override;
    QCoro::Task<bool> isActiveSessionAlive(CastDeviceModel device) override;
    QCoro::Task<CastPlaybackDiagnostic> activePlaybackDiagnostic(CastDeviceModel device) override;
    QCoro::Task<void> disconnect() override;
    void dispose() override;

    // Answers given at once instead of holding the call.
    std::optional<bool> aliveAnswer;
    std::optional<CastPlaybackDiagnostic> readingAnswer;
    // Runs as dispose begins.
    std::function<void()> onDispose;
    int disposals = 0;

    QList<HeldCastCall*> calls(Kind kind) const;
    int count(Kind kind) const { return int(calls(kind).size()); }
    // The first call of that kind not answered yet, or null.
    HeldCastCall* pending(Kind kind) const;
    int pendingCount(Kind kind) const;

    // The receiver whose session is the active one.
    const std::optional<QString>& sessionDevice() const { return m_sessionDevice; }
    // A state reported by that receiver's session on every stream taken from it.
    void sendStatus(const QString& deviceId, CastSessionStatus status);
    // Streams taken from that receiver's session and not yet dropped by their taker.
    int liveStreams(const QString& deviceId) const;

private:
    HeldCastCall* record(Kind kind);
    QCoro::Task<void> settle(HeldCastCall* call);
    void dropSession();

    std::vector<std::unique_ptr<HeldCastCall>> m_calls;
    std::optional<QString> m_sessionDevice;
    mutable QList<QPair<QString, QPointer<CastSessionStatusStream>>> m_streams;
};

}  // namespace corvane::test
