/*
 * Plays cast discovery providers and sessions without any network, counting calls and following a
 * script. A session passes through its in-between state before each connect or load result, and a
 * scripted error is thrown only after the state has settled, so listeners see the state change
 * before the caller sees the CastError.
 */
#include "fake_cast.h"

#include <QCoroSignal>

namespace corvane::test {

using namespace corvane::cast;

CastReceiverDevice castDevice(const QString& id, const QString& name, CastProtocol protocol,
                              const QString& address) {
    CastReceiverDevice device;
    device.id = id;
    device.name = name;
    device.protocol = protocol;
    device.address = address;
    device.port = 8009;
    return device;
}

void FakeDiscoveryProvider::startDiscovery(std::chrono::milliseconds duration) {
    startDurations.append(duration);
    running = true;
}

void FakeDiscoveryProvider::stopDiscovery() {
    // Counts calls made while idle too, but finished is sent only when a discovery was running.
    ++stops;
    if (running) {
        running = false;
        emit finished();
    }
}

void FakeDiscoveryProvider::dispose() {
    ++disposals;
    // Ends a running discovery without sending finished; only disposedNow tells of it.
    running = false;
    emit disposedNow();
}

void FakeCastSession::setState(CastSessionState state) {
    // Repeating a state sends no signal, so a script whose stateAfterLoad is loading gives one
    // change, not two.
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

QCoro::Task<void> FakeCastSession::connect() {
    ++connects;
    setState(CastSessionState::connecting);
    if (m_script.connectError) {
        setState(CastSessionState::disconnected);
        throw CastError(*m_script.connectError);
    }
    setState(CastSessionState::connected);
    co_return;
}

QCoro::Task<void> FakeCastSession::load(CastMedia media) {
    ++loads;
    // Recorded before the outcome is decided, so failed loads are listed as well.
    loaded.append(media);
    setState(CastSessionState::loading);
    if (m_script.loadError) {
        setState(CastSessionState::idle);
        throw CastError(*m_script.loadError);
    }
    setState(m_script.stateAfterLoad);
    co_return;
}

QCoro::Task<void> FakeCastSession::disconnect() {
    ++disconnects;
    if (m_script.holdDisconnect) {
        // Waits for the next emission of the signal. A release sent before this point is not
        // remembered, so the test must call disconnect first.
        co_await qCoro(this, &FakeCastSession::disconnectReleased);
    }
    setState(CastSessionState::disconnected);
    if (m_script.disconnectError) {
        throw CastError(*m_script.disconnectError);
    }
    co_return;
}

}  // namespace corvane::test
