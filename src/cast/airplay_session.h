#pragma once
// The session for a receiver reported as AirPlay. The layer does not speak AirPlay, so
// connecting fails with a text the player can show.

#include "cast/cast_receiver.h"

namespace corvane::cast {

class AirPlaySession : public CastSession {
    Q_OBJECT
public:
    explicit AirPlaySession(CastReceiverDevice device, QObject* parent = nullptr);

    QCoro::Task<void> connect() override;
    QCoro::Task<void> load(CastMedia media) override;
    QCoro::Task<void> disconnect() override;
    CastSessionState state() const override { return m_state; }
    std::chrono::milliseconds position() const override { return {}; }
    std::chrono::milliseconds duration() const override { return {}; }

    static QString unsupportedText() { return QStringLiteral("AirPlay nao suportado"); }

private:
    void setState(CastSessionState state);
    CastReceiverDevice m_device;
    CastSessionState m_state = CastSessionState::idle;
};

}  // namespace corvane::cast
