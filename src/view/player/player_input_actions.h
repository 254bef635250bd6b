#pragma once
// The player's playback actions and the translation of keys, wheel and drag into them:
// play and pause, seeking (relative, absolute, keyboard bursts, drag), speed, volume and
// mute with the per-profile preference, full screen, Escape and the side panels. Every
// action that gives feedback does so with a short on-screen message.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "view/player/player_input_host.h"
#include "view/player/player_key_map.h"

namespace corvane {

struct PlayerInputTiming {
    // A burst of arrow presses closer than this becomes one seek.
    std::chrono::milliseconds keyboardSeekCommit{520};
};

class PlayerInputActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player state owns its input actions")
    Q_PROPERTY(bool seekPending READ seekPending NOTIFY seekPendingChanged)

public:
    using Ms = std::chrono::milliseconds;
    using Timing = PlayerInputTiming;
    // Installed by the side panels once they are drawn. Until then the panel keys and
    // buttons change nothing, so the controls keep hiding on their schedule.
    using PanelHook = std::function<void(PlayerPanel)>;

    static constexpr Ms kWheelSeekStep{30'000};
    static constexpr double kVolumeStep = 5.0;
    static constexpr double kSpeedStep = 0.25;
    static constexpr double kMinSpeed = 0.5;
    static constexpr double kMaxSpeed = 2.0;
    static constexpr double kDragThresholdPx = 10.0;
    static constexpr double kDragPxPerSecond = 50.0;

    PlayerInputActions(PlayerActionHost& host, Timing timing = {}, QObject* parent = nullptr);

    // Key press or auto-repeat; true when the key is one of the player's.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat = false);
    QCoro::Task<void> handleKeyTask(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A scroll: Qt's vertical angle delta (positive when the wheel turns away from the user).
    Q_INVOKABLE void onWheel(double angleDeltaY, double pixelDeltaY, int modifiers);

    // Horizontal drag seeking; positions in window coordinates.
    Q_INVOKABLE void dragStart(double x, double y);
    Q_INVOKABLE void dragUpdate(double x, double y);
    Q_INVOKABLE void dragEnd();

    // The controls' actions (QML forms start the task and drop it).
    Q_INVOKABLE void togglePlayNow() { (void)togglePlay(); }
    Q_INVOKABLE void seekRelativeNow(double seconds);
    Q_INVOKABLE void seekToNow(qint64 ms) { (void)seekTo(Ms(ms)); }
    Q_INVOKABLE void toggleMuteNow() { (void)toggleMute(); }
    Q_INVOKABLE void setVolumeNow(double volume) { (void)setVolume(volume); }
    Q_INVOKABLE void cycleSpeedNow() { (void)cycleSpeed(); }
    Q_INVOKABLE void togglePanelNow(int panel) { togglePanel(static_cast<PlayerPanel>(panel)); }

    QCoro::Task<void> togglePlay();
    QCoro::Task<void> seekRelative(Ms step);
    QCoro::Task<void> seekTo(Ms target);
    void queueKeyboardSeek(Ms step);
    QCoro::Task<void> commitKeyboardSeek();
    Ms boundDuration(Ms d) const;
    QCoro::Task<void> setSpeed(double speed);
    QCoro::Task<void> cycleSpeed();
    QCoro::Task<void> setVolume(double volume);
    QCoro::Task<void> toggleMute();
    void persistVolumePreference(double volume);
    void togglePanel(PlayerPanel panel);

    void setPanelHook(PanelHook hook) { m_panelHook = std::move(hook); }

    bool seekPending() const { return m_keyboardSeekBase.has_value(); }
    std::optional<Ms> keyboardSeekBase() const { return m_keyboardSeekBase; }
    Ms keyboardSeekDelta() const { return m_keyboardSeekDelta; }
    // Stops the commit timer for good (the screen is going).
    void dispose();

    // Texts of the messages, apart so they can be checked.
    static QString speedLabel(double speed);  // 1x, 1.25x, 1.50x
    static QString burstLabel(Ms delta);      // +40, -10
    static double nextCycleSpeed(double speed);

Q_SIGNALS:
    void seekPendingChanged();

private:
    void cancelKeyboardSeek();

    PlayerActionHost& m_host;
    Timing m_timing;
    QTimer m_keyboardSeekTimer;
    std::optional<Ms> m_keyboardSeekBase;
    Ms m_keyboardSeekDelta{0};
    PanelHook m_panelHook;
    bool m_disposed = false;
};

}  // namespace corvane
