/*
 * Lets a test decide when and how each cast call ends. A service coroutine records a HeldCastCall
 * with its arguments and waits on it through settle; the test finds that record with pending or
 * calls and answers it, which resumes the coroutine inside the answering call. Records stay in
 * m_calls for the life of the service, so pointers to them remain valid. Session changes run
 * beside this and reach the player through the status streams handed out, which are tracked by
 * weak pointers.
 */
#include "fake_player_cast_service.h"

#include <QDateTime>
#include <QTest>
#include <utility>

#include "cast/cast_receiver.h"

namespace corvane::test {

// Id, name and address are set both on the model and on the device record inside it, so the two
// agree.
CastDeviceModel castReceiver(const QString& id, const QString& name, CastCapability capability) {
    CastDeviceModel device;
    device.id = id;
    device.name = name;
    device.capability = capability;
    device.address = QStringLiteral("127.0.0.2");
    device.device.id = id;
    device.device.name = name;
    device.device.address = device.address;
    switch (capability) {
        case CastCapability::chromecast:
            device.device.protocol = cast::CastProtocol::Chromecast;
            break;
        case CastCapability::dlna:
            device.device.protocol = cast::CastProtocol::Dlna;
            break;
        case CastCapability::airplay:
            device.device.protocol = cast::CastProtocol::AirPlay;
            break;
    }
    return device;
}

CastPlaybackDiagnostic castReading(std::optional<qint64> positionSeconds,
                                   std::optional<qint64> durationSeconds, const QString& state) {
    CastPlaybackDiagnostic reading;
    reading.protocolLabel = QStringLiteral("DLNA/UPnP");
    reading.state = state;
    if (positionSeconds) {
        reading.position = std::chrono::seconds(*positionSeconds);
    }
    if (durationSeconds) {
        reading.duration = std::chrono::seconds(*durationSeconds);
    }
    // Either value is enough for a timeline, and a position of 0 counts as one. Passing neither
    // gives a reading without a timeline.
    reading.hasTimeline = reading.position.has_value() || reading.duration.has_value();
    reading.source = QStringLiteral("DLNA GetPositionInfo");
    reading.checkedAt = QDateTime::currentDateTime();
    return reading;
}

// ---- one call ----

void HeldCastCall::finish() {
    // On a second answer QVERIFY2 fails the test and returns from here, so the caller is not
    // resumed again.
    QVERIFY2(!m_answered, "a call answered twice");
    m_answered = true;
    // There is no caller yet when the answer comes before the await; await_ready then lets the
    // coroutine go on without suspending. The handle is cleared before resuming because the caller
    // runs on inside resume.
    if (m_caller) {
        std::exchange(m_caller, {}).resume();
    }
}

void HeldCastCall::succeed() {
    finish();
}

void HeldCastCall::answerDevices(QList<CastDeviceModel> list) {
    // The result must be stored before finish, which may run the waiting caller straight away; the
    // other answers keep the same order.
    devices = std::move(list);
    finish();
}

void HeldCastCall::answerAlive(bool value) {
    alive = value;
    finish();
}

void HeldCastCall::answerReading(CastPlaybackDiagnostic value) {
    reading = std::move(value);
    finish();
}

void HeldCastCall::fail(const QString& message) {
    failure = message;
    finish();
}

// ---- the service ----

HeldCastCall* FakePlayerCastService::record(Kind kind) {
    // Each call is allocated on its own, so its address holds when the vector grows.
    m_calls.push_back(std::make_unique<HeldCastCall>(kind));
    return m_calls.back().get();
}

// The common wait of all service calls: a failure set by the test is thrown here and passes on to
// whoever awaits the service method.
QCoro::Task<void> FakePlayerCastService::settle(HeldCastCall* call) {
    co_await *call;
    if (call->failure) {
        throw cast::CastError(*call->failure);
    }
}

QCoro::Task<QList<CastDeviceModel>> FakePlayerCastService::discoverDevices() {
    HeldCastCall* call = record(Kind::discover);
    co_await settle(call);
    co_return call->devices;
}

QCoro::Task<void> FakePlayerCastService::startCast(CastDeviceModel device, QString streamUrl,
                                                   QString title, std::optional<QString> posterUrl,
                                                   std::chrono::milliseconds startPosition) {
    HeldCastCall* call = record(Kind::start);
    call->device = device;
    call->streamUrl = streamUrl;
    call->title = title;
    call->posterUrl = posterUrl;
    call->startPosition = startPosition;
    // Connecting a receiver drops the session there was.
    dropSession();
    co_await settle(call);
    // Reached only on success, since settle throws on failure. A failed start therefore doesn't
    // bring back the session dropped above.
    m_sessionDevice = device.id;
}

std::unique_ptr<CastSessionStatusStream> FakePlayerCastService::activeSessionStatusStream() const {
    if (!m_sessionDevice) {
        return nullptr;
    }
    auto stream = std::make_unique<CastSessionStatusStream>();
    // The caller owns the stream. The QPointer turns null when it is deleted, which is how
    // sendStatus and liveStreams pass over streams that are gone.
    m_streams.append({*m_sessionDevice, QPointer<CastSessionStatusStream>(stream.get())});
    return stream;
}

QCoro::Task<bool> FakePlayerCastService::isActiveSessionAlive(CastDeviceModel device) {
    HeldCastCall* call = record(Kind::alive);
    call->device = device;
    // Answering before the await means settle doesn't suspend, and the call still appears in the
    // records.
    if (aliveAnswer) {
        call->answerAlive(*aliveAnswer);
    }
    co_await settle(call);
    co_return call->alive;
}

QCoro::Task<CastPlaybackDiagnostic> FakePlayerCastService::activePlaybackDiagnostic(
    CastDeviceModel device) {
    HeldCastCall* call = record(Kind::reading);
    call->device = device;
    if (readingAnswer) {
        call->answerReading(*readingAnswer);
    }
    co_await settle(call);
    co_return call->reading;
}

QCoro::Task<void> FakePlayerCastService::disconnect() {
    HeldCastCall* call = record(Kind::disconnect);
    // The session ends at once; the service's own clean-up is what the call waits for.
    dropSession();
    co_await settle(call);
}

void FakePlayerCastService::dispose() {
    // The callback runs first, so it still sees the old disposal count and any active session.
    if (onDispose) {
        onDispose();
    }
    ++disposals;
    dropSession();
}

void FakePlayerCastService::dropSession() {
    if (m_sessionDevice) {
        // The id is copied and the session cleared before the signal goes out, so a slot sees no
        // active session and a nested drop does nothing.
        const QString id = *m_sessionDevice;
        m_sessionDevice.reset();
        sendStatus(id, CastSessionStatus::disconnected);
    }
}

QList<HeldCastCall*> FakePlayerCastService::calls(Kind kind) const {
    QList<HeldCastCall*> out;
    for (const auto& call : m_calls) {
        if (call->kind == kind) {
            out.append(call.get());
        }
    }
    return out;
}

// Calls are kept in the order they were made, so this gives the oldest one still waiting.
HeldCastCall* FakePlayerCastService::pending(Kind kind) const {
    for (const auto& call : m_calls) {
        if (call->kind == kind && !call->answered()) {
            return call.get();
        }
    }
    return nullptr;
}

int FakePlayerCastService::pendingCount(Kind kind) const {
    int n = 0;
    for (const auto& call : m_calls) {
        n += call->kind == kind && !call->answered() ? 1 : 0;
    }
    return n;
}

void FakePlayerCastService::sendStatus(const QString& deviceId, CastSessionStatus status) {
    // Works on a copy because a slot may take a new stream and change m_streams. The weak pointers
    // in the copy still show when a slot has deleted a later stream.
    const auto streams = m_streams;
    for (const auto& [id, stream] : streams) {
        if (id == deviceId && stream) {
            Q_EMIT stream->status(status);
        }
    }
}

int FakePlayerCastService::liveStreams(const QString& deviceId) const {
    int n = 0;
    for (const auto& [id, stream] : m_streams) {
        n += id == deviceId && stream ? 1 : 0;
    }
    return n;
}

}  // namespace corvane::test
