#pragma once
// A session with a DLNA renderer over its AVTransport control point. connect checks that
// the renderer answers; load stops what it plays, sets the new media and plays it, then
// seeks to the start position once the renderer is playing; a poll follows the
// renderer's state, position and length; disconnect stops it and never fails.

#include <QTimer>
#include <QUrl>
#include <chrono>

#include "cast/cast_http.h"
#include "cast/cast_receiver.h"

namespace corvane::cast {

struct DlnaTimings {
    // Each stage of one SOAP exchange (opening, the answer's head, its body) and the cap
    // on an answer's size.
    HttpStageLimits soap{std::chrono::seconds(3), std::chrono::seconds(3), std::chrono::seconds(3),
                         64 * 1024};
    std::chrono::milliseconds statePoll = std::chrono::seconds(2);
    // Before a seek: how often to ask whether the renderer plays, and for how long.
    std::chrono::milliseconds playingPoll = std::chrono::milliseconds(500);
    std::chrono::milliseconds playingWait = std::chrono::seconds(10);
};

// The session state a renderer's CurrentTransportState stands for; none for a state
// that says nothing new (RECORDING, vendor words).
std::optional<CastSessionState> sessionStateForTransport(const QString& transportState);

class DlnaSession : public CastSession {
    Q_OBJECT
public:
    explicit DlnaSession(CastReceiverDevice device, DlnaTimings timings = {},
                         QObject* parent = nullptr);
    ~DlnaSession() override;

    QCoro::Task<void> connect() override;
    QCoro::Task<void> load(CastMedia media) override;
    QCoro::Task<void> disconnect() override;
    CastSessionState state() const override { return m_state; }
    std::chrono::milliseconds position() const override { return m_position; }
    std::chrono::milliseconds duration() const override { return m_duration; }

    const CastReceiverDevice& device() const { return m_device; }

Q_SIGNALS:
    void disconnected();

private:
    QCoro::Task<QHash<QString, QString>> send(QString action, QList<QPair<QString, QString>> args);
    QCoro::Task<void> poll();
    QCoro::Task<bool> waitUntilPlaying();
    void setState(CastSessionState state);
    void ensureOpen() const;

    CastReceiverDevice m_device;
    DlnaTimings m_timings;
    QUrl m_controlUrl;
    CastSessionState m_state = CastSessionState::idle;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    QTimer m_pollTimer;
    bool m_connected = false;
    bool m_closed = false;
    bool m_polling = false;
};

}  // namespace corvane::cast
