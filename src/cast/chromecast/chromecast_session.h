#pragma once
// A session with a Chromecast over CASTV2: the channel (TLS, heartbeat), the default
// media receiver launched on the device, media loaded through it and its status
// followed. The session ends, with one `disconnected`, when the receiver closes our
// transport or the platform, lists no session of ours, the socket fails, the heartbeat
// goes silent or a frame is bad; disconnect() stops our receiver app and never fails.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>

#include "cast/cast_receiver.h"
#include "cast/chromecast/cast_channel.h"
#include "cast/chromecast/cast_wait.h"

namespace corvane::cast {

inline const QString kDefaultMediaReceiverAppId = QStringLiteral("CC1AD845");
// The CASTV2 port of a real Chromecast; the app's setting may name another.
inline constexpr quint16 kChromecastPort = 8009;

struct ChromecastTimings {
    CastChannelTimings channel;
    // From LAUNCH to a receiver status that lists the app with its transport.
    std::chrono::milliseconds launch = std::chrono::seconds(15);
    // From LOAD to the media status that answers it.
    std::chrono::milliseconds load = std::chrono::seconds(20);
    // GET_STATUS while a media session exists.
    std::chrono::milliseconds statusPoll = std::chrono::seconds(1);
};

// The contentType a LOAD announces for each media type.
QString chromecastContentType(CastMediaType type);

// The session state a MEDIA_STATUS playerState names; none for a word it does not know.
std::optional<CastSessionState> sessionStateForPlayerState(const QString& playerState);

class ChromecastSession : public CastSession {
    Q_OBJECT
public:
    // A null transformer sends the media as it is.
    ChromecastSession(CastReceiverDevice device, std::unique_ptr<CastMediaTransformer> transformer,
                      ChromecastTimings timings = {}, QObject* parent = nullptr);
    ~ChromecastSession() override;

    QCoro::Task<void> connect() override;
    QCoro::Task<void> load(CastMedia media) override;
    QCoro::Task<void> disconnect() override;
    CastSessionState state() const override { return m_state; }
    // The last currentTime, advanced by the time since it came times the playback rate
    // while playing.
    std::chrono::milliseconds position() const override;
    std::chrono::milliseconds duration() const override { return m_duration; }

    const CastReceiverDevice& device() const { return m_device; }
    QString senderId() const { return m_channel ? m_channel->senderId() : QString(); }

Q_SIGNALS:
    void disconnected();

private:
    void onMessage(const CastJsonMessage& message);
    void onReceiverStatus(const nlohmann::ordered_json& payload);
    void onMediaStatus(const nlohmann::ordered_json& payload);
    void pollStatus();
    void lose(const QString& reason);
    void setState(CastSessionState state);

    CastReceiverDevice m_device;
    std::unique_ptr<CastMediaTransformer> m_transformer;
    ChromecastTimings m_timings;
    CastChannel* m_channel = nullptr;
    CastSessionState m_state = CastSessionState::idle;

    QString m_appSessionId;
    QString m_transportId;
    int m_launchRequestId = 0;
    QPointer<CastWait> m_launchWait;
    int m_loadRequestId = 0;
    QPointer<CastWait> m_loadWait;

    qint64 m_mediaSessionId = 0;
    double m_currentTime = 0;
    double m_playbackRate = 1;
    QElapsedTimer m_statusClock;
    std::chrono::milliseconds m_duration{0};
    QTimer m_pollTimer;

    bool m_started = false;
    bool m_ended = false;  // `disconnected` sent
};

}  // namespace corvane::cast
