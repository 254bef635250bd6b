#pragma once
// The media engine: one libmpv player. libmpv's events reach the UI thread through its
// wakeup callback and come out as Qt signals; every command goes to libmpv as an argument
// array, never as a command string. Only network stream schemes are opened.

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <coroutine>
#include <functional>
#include <memory>

#include <QCoroTask>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

// Timing marks of the player's opening ("corvane.player.timing"): debug lines, off unless
// enabled by a logging rule, never part of the normal log.
Q_DECLARE_LOGGING_CATEGORY(lcPlayerTiming)

namespace corvane {

// One mark on the road from the play command to the first video frame: milliseconds since
// the last "play" mark. Costs nothing while the category's debug lines are off.
void markPlayerTiming(const char* what);

class MpvVideoItem;

// Options given to libmpv before it starts (name, value), in order. Later entries win.
using MpvOptions = QList<QPair<QString, QString>>;

class MpvEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player state creates the engine")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool fileLoaded READ isFileLoaded NOTIFY fileLoadedChanged)
    Q_PROPERTY(bool eofReached READ eofReached NOTIFY eofReachedChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorOccurred)
    Q_PROPERTY(QString rendererName READ rendererName NOTIFY rendererNameChanged)

public:
    // Why a file stopped playing (libmpv's end-file reasons).
    enum class EndReason { Eof, Stopped, Quit, Error, Redirect, Unknown };
    Q_ENUM(EndReason)

    // The player's cache settings: "cache", "cache-secs" and "demuxer-max-bytes", as strings.
    // The player hands them in as options, so they hold from the start.
    static MpvOptions playerCacheOptions();
    // How subtitles are drawn, given to libmpv before it starts: white 32 px text of normal
    // weight on a translucent black box, centred, 16 px from the sides, 24 px off the bottom.
    static MpvOptions playerSubtitleOptions();
    // The schemes a stream may use; anything else never reaches libmpv.
    static bool isAllowedStreamUrl(const QString& url);
    // A form of a stream URL fit for a log line: origin only, credentials masked.
    static QString describeUrl(const QString& url);

    // `options` are applied before libmpv starts (tests pass vo=null, ao=null).
    explicit MpvEngine(const MpvOptions& options = {}, QObject* parent = nullptr);
    ~MpvEngine() override;

    bool isValid() const { return m_handle != nullptr; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool paused() const { return m_paused; }
    bool isFileLoaded() const { return m_fileLoaded; }
    bool eofReached() const { return m_eofReached; }
    double position() const { return m_position; }  // seconds
    double duration() const { return m_duration; }  // seconds; 0 while unknown
    double volume() const { return m_volume; }      // 0 to 100
    bool muted() const { return m_muted; }
    double speed() const { return m_speed; }
    QString errorText() const { return m_errorText; }
    // What draws the video, for diagnostics: "libmpv/opengl" with a video item,
    // otherwise "libmpv/" and the video output option ("libmpv/null" in tests).
    QString rendererName() const;
    // A property as libmpv reports it now, in libmpv's text form; empty when unknown.
    QString propertyString(const QString& name) const;

    // Opens a stream and starts playing it, at `startSeconds` when above 0. A refused
    // URL or a failed command gives false and errorOccurred with the reason. With a video
    // item attached and not ready yet, the load waits for it.
    bool open(const QString& url, double startSeconds = 0);

    // Each completes when libmpv has answered; true when libmpv accepted it. If the engine
    // is destroyed first the task never completes, so awaiting code keeps its own guard.
    QCoro::Task<bool> setPropertyString(const QString& name, const QString& value);
    QCoro::Task<bool> configureCache();  // playerCacheOptions() on a running engine, in order
    QCoro::Task<bool> play();
    QCoro::Task<bool> pause();
    QCoro::Task<bool> seek(double seconds);  // absolute
    QCoro::Task<bool> setSpeed(double speed);
    QCoro::Task<bool> setVolume(double volume);  // clamped to 0..100
    QCoro::Task<bool> setMuted(bool muted);
    QCoro::Task<bool> stop();

    // Fit of the picture: whole picture inside the area, or filling it by cropping.
    void setCropToFill(bool crop);

    // The video item calls these; see MpvVideoItem.
    std::shared_ptr<mpv_handle> sharedHandle() const { return m_handle; }
    void attachVideoItem(MpvVideoItem* item);
    void detachVideoItem(MpvVideoItem* item);
    void videoOutputReady(MpvVideoItem* item);
    bool hasPendingLoad() const { return !m_pendingLoad.isEmpty(); }

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void pausedChanged(bool paused);
    void fileLoadedChanged(bool loaded);
    void eofReachedChanged(bool reached);
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void volumeChanged(double volume);
    void mutedChanged(bool muted);
    void speedChanged(double speed);
    void rendererNameChanged();
    void errorOccurred(const QString& text);
    void fileStarted();
    void fileLoadedEvent();
    void playbackRestarted();
    void endFile(corvane::MpvEngine::EndReason reason, int mpvError);
    // A load held for the video item went to libmpv (or failed, or was dropped): nothing
    // is held any more.
    void heldLoadGone();

private:
    struct ReplyAwaiter;

    Q_INVOKABLE void drainEvents();
    void handleEvent(const mpv_event& event);
    void handleProperty(const QString& name, int format, void* data);
    void fail(const QString& text, const QString& logDetail);
    int queueCommand(const QStringList& args, quint64 id);
    void sendLoad(const QStringList& args);
    void updatePlaying();
    void setBuffering(bool value);
    // Sends a command (or property set) asynchronously; the callback gets the mpv error.
    quint64 nextReplyId();
    QCoro::Task<bool> command(QStringList args);
    QCoro::Task<bool> setNodeProperty(const QString& name, bool flag);
    QCoro::Task<bool> setNodeProperty(const QString& name, double value);
    QCoro::Task<bool> awaitReply(quint64 id, int queued);

    std::shared_ptr<mpv_handle> m_handle;
    QString m_videoOutput;  // the "vo" option as started
    QPointer<MpvVideoItem> m_videoItem;
    bool m_videoReady = false;
    QStringList m_pendingLoad;
    QString m_currentUrl;

    quint64 m_lastReplyId = 0;
    QHash<quint64, std::function<void(int)>> m_replies;

    bool m_playing = false;
    bool m_buffering = false;
    bool m_paused = false;
    bool m_coreIdle = true;
    bool m_pausedForCache = false;
    bool m_seeking = false;
    bool m_loading = false;
    bool m_fileLoaded = false;
    bool m_eofReached = false;
    bool m_idle = true;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    bool m_muted = false;
    double m_speed = 1;
    QString m_errorText;
};

}  // namespace corvane
