/*
 * Answers connect and load with a CastError and otherwise keeps only a state, announced through
 * stateChanged when it really changes.
 */
#include "cast/airplay_session.h"

namespace corvane::cast {

AirPlaySession::AirPlaySession(CastReceiverDevice device, QObject* parent)
    : CastSession(parent), m_device(std::move(device)) {}

void AirPlaySession::setState(CastSessionState state) {
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

QCoro::Task<void> AirPlaySession::connect() {
    // The state is set before the throw, so listeners hear of the failure too.
    setState(CastSessionState::disconnected);
    throw CastError(unsupportedText());
    // Never reached, but without a coroutine keyword in the body this would be a plain function,
    // and the error would leave the call itself instead of the awaited task.
    co_return;
}

QCoro::Task<void> AirPlaySession::load(CastMedia) {
    throw CastError(unsupportedText());
    co_return;
}

QCoro::Task<void> AirPlaySession::disconnect() {
    setState(CastSessionState::disconnected);
    co_return;
}

}  // namespace corvane::cast
