#pragma once
// Scripted discovery providers and sessions for the cast service's tests: lists, failures
// and answers come when the test says so, and every call is counted.

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "cast/cast_receiver.h"
#include "cast/discovery/cast_discovery_provider.h"

namespace corvane::test {

cast::CastReceiverDevice castDevice(const QString& id, const QString& name,
                                    cast::CastProtocol protocol = cast::CastProtocol::Dlna,
                                    const QString& address = QStringLiteral("127.0.0.2"));

class FakeDiscoveryProvider : public cast::CastDiscoveryProvider {
    Q_OBJECT
public:
    explicit FakeDiscoveryProvider(cast::CastProtocol protocol) : m_protocol(protocol) {}

    cast::CastProtocol protocol() const override { return m_protocol; }
    void startDiscovery(std::chrono::milliseconds duration) override;
    void stopDiscovery() override;
    void dispose() override;

    // What the test makes the provider report.
    void report(const QList<cast::CastReceiverDevice>& devices) { emit devicesFound(devices); }
    void fail(const QString& message) { emit failed(message); }

    QList<std::chrono::milliseconds> startDurations;
    int stops = 0;
    int disposals = 0;
    bool running = false;

Q_SIGNALS:
    void disposedNow();

private:
    cast::CastProtocol m_protocol;
};

class FakeCastSession : public cast::CastSession {
    Q_OBJECT
public:
    struct Script {
        std::optional<QString> connectError;
        std::optional<QString> loadError;
        // Thrown from disconnect (breaking the interface's promise, to show that the
        // service still drops the session).
        std::optional<QString> disconnectError;
        // The state a load ends in (playing unless told).
        cast::CastSessionState stateAfterLoad = cast::CastSessionState::playing;
        // disconnect waits until releaseDisconnect().
        bool holdDisconnect = false;
    };

    FakeCastSession(cast::CastReceiverDevice device, Script script)
        : m_device(std::move(device)), m_script(std::move(script)) {}

    QCoro::Task<void> connect() override;
    QCoro::Task<void> load(cast::CastMedia media) override;
    QCoro::Task<void> disconnect() override;
    cast::CastSessionState state() const override { return m_state; }
    std::chrono::milliseconds position() const override { return remotePosition; }
    std::chrono::milliseconds duration() const override { return remoteDuration; }

    const cast::CastReceiverDevice& device() const { return m_device; }
    void releaseDisconnect() { emit disconnectReleased(); }
    // What the remote side reports.
    void setRemoteState(cast::CastSessionState state) { setState(state); }
    std::chrono::milliseconds remotePosition{0};
    std::chrono::milliseconds remoteDuration{0};
    int connects = 0;
    int loads = 0;
    int disconnects = 0;
    QList<cast::CastMedia> loaded;

Q_SIGNALS:
    void disconnectReleased();

private:
    void setState(cast::CastSessionState state);
    cast::CastReceiverDevice m_device;
    Script m_script;
    cast::CastSessionState m_state = cast::CastSessionState::idle;
};

}  // namespace corvane::test
