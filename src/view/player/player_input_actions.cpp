/*
 * Turns keys, wheel turns, drags and button calls into engine requests and short messages, all
 * through the host it is given. The awaited actions check that the screen is active and not
 * disposed, wait for the engine's answer, and go on only if this object still exists and the
 * engine agreed. Keyboard steps take a longer way: they add up in a burst that a timer commits as
 * one seek. Drag and burst share the controller's dragging flag and preview, so whichever ends has
 * to clear the flag before position events show again.
 */
#include "view/player/player_input_actions.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "service/desktop/sessao_service.h"
#include "service/gateway/player_ui_state_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/player/player_input_format.h"

namespace corvane {

namespace {

using Ms = std::chrono::milliseconds;

// Answers a relative seek or a keyboard step while live; an absolute seek on a live stream is
// dropped without a message.
const QString kLiveSeekText = QStringLiteral("Seek indisponivel ao vivo");
const QString kLiveIcon = QStringLiteral("fiber_manual_record");

// The store writes its file at once and fails only when it cannot; the player goes on.
QCoro::Task<void> storeVolume(PlayerUiStateService& store, std::optional<AuthSessionModel> session,
                              PlayerVolumeState state) {
    // The caller drops this task, so an exception leaving it would reach nobody. The session and
    // state are parameters by value and live in the coroutine, but the store is a reference and
    // must outlast the write.
    try {
        co_await store.savePlayerVolume(std::move(session), state);
    } catch (const std::exception& error) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] volume.save.error " << error.what();
    }
}

}  // namespace

// The host is kept by reference and must outlive this object. The timer is single-shot, so a burst
// is committed once, and the connection has this object as its context, so it ends with it.
PlayerInputActions::PlayerInputActions(PlayerActionHost& host, Timing timing, QObject* parent)
    : QObject(parent), m_host(host), m_timing(timing) {
    m_keyboardSeekTimer.setSingleShot(true);
    m_keyboardSeekTimer.setInterval(m_timing.keyboardSeekCommit);
    connect(&m_keyboardSeekTimer, &QTimer::timeout, this, [this] { (void)commitKeyboardSeek(); });
}

// The flag turns later actions away at their first check; stopping the timer alone would still let
// a new key press start it again. Calls already waiting on the engine are not cancelled.
void PlayerInputActions::dispose() {
    m_disposed = true;
    m_keyboardSeekTimer.stop();
}

// ---- keys, wheel, drag ----

bool PlayerInputActions::handleKey(int key, int modifiers, bool autoRepeat) {
    // No key acts before the engine is prepared.
    if (m_disposed || !m_host.isActive() || !m_host.ui().ready()) {
        return false;
    }
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The task looks the key up again. This first lookup gives the caller its answer at once,
    // without waiting for the engine.
    if (PlayerKeyMap::lookup(key, mods, autoRepeat).isNone()) {
        return false;
    }
    (void)handleKeyTask(key, mods, autoRepeat);
    return true;
}

// Can be awaited to the end of the action, unlike handleKey(). Seek steps are the exception: they
// only join the burst, so the task ends before their commit.
QCoro::Task<void> PlayerInputActions::handleKeyTask(int key, Qt::KeyboardModifiers modifiers,
                                                    bool autoRepeat) {
    const PlayerKeyCommand command = PlayerKeyMap::lookup(key, modifiers, autoRepeat);
    PlayerSessionController& ui = m_host.ui();
    switch (command.action) {
        case PlayerKeyAction::None:
            break;
        case PlayerKeyAction::TogglePlay:
            co_await togglePlay();
            break;
        case PlayerKeyAction::ToggleFullscreen:
            m_host.toggleFullscreen();
            break;
        case PlayerKeyAction::ToggleMute:
            co_await toggleMute();
            break;
        case PlayerKeyAction::Escape:
            m_host.handleEscape();
            break;
        case PlayerKeyAction::SeekBackward:
        case PlayerKeyAction::SeekForward:
            queueKeyboardSeek(command.seekStep);
            break;
        case PlayerKeyAction::VolumeUp:
            co_await setVolume(ui.volume() + kVolumeStep);
            break;
        case PlayerKeyAction::VolumeDown:
            co_await setVolume(ui.volume() - kVolumeStep);
            break;
        case PlayerKeyAction::SpeedDown:
            // Clamped here because setSpeed() takes its value as given: a step down from 0.5 asks
            // for 0.25 and stays at 0.5.
            co_await setSpeed(std::clamp(ui.speed() - kSpeedStep, kMinSpeed, kMaxSpeed));
            break;
        case PlayerKeyAction::SpeedUp:
            co_await setSpeed(std::clamp(ui.speed() + kSpeedStep, kMinSpeed, kMaxSpeed));
            break;
        case PlayerKeyAction::DiagnosticPanel:
            togglePanel(PlayerPanel::Diagnostic);
            break;
        case PlayerKeyAction::QualityPanel:
            togglePanel(PlayerPanel::Quality);
            break;
        case PlayerKeyAction::SeekToFraction: {
            const qint64 duration = ui.duration().count();
            // Without a known duration there is nothing to take a fraction of. With 5,400,000 ms
            // and digit 3 the target is 1,620,000 ms, which is 27 minutes.
            if (!m_host.isLive() && duration > 0) {
                const auto target =
                    Ms(std::llround(static_cast<double>(duration) * command.digit / 10.0));
                co_await seekTo(target);
            }
            break;
        }
    }
}

// Only the sign of the scroll counts, not its size: angle deltas of 15 and of 120 both move the
// volume by one step of 5, or seek by 30 seconds with Shift held.
void PlayerInputActions::onWheel(double angleDeltaY, double pixelDeltaY, int modifiers) {
    if (m_disposed || !m_host.isActive() || !m_host.ui().ready()) {
        return;
    }
    // Touchpads mark the start and end of a scroll with deltas of zero: no scroll at all.
    if (angleDeltaY == 0 && pixelDeltaY == 0) {
        return;
    }
    // The angle delta wins whenever it is not zero; the pixel delta serves only events that carry
    // no angle.
    const double delta = angleDeltaY != 0 ? angleDeltaY : pixelDeltaY;
    if (Qt::KeyboardModifiers(modifiers).testFlag(Qt::ShiftModifier)) {
        // Turned towards the user (Qt: a negative delta) seeks forwards.
        (void)seekRelative(delta < 0 ? kWheelSeekStep : -kWheelSeekStep);
        return;
    }
    // Turned away from the user (Qt: a positive delta) raises the volume.
    const double volume = m_host.ui().volume();
    (void)setVolume(delta > 0 ? volume + kVolumeStep : volume - kVolumeStep);
}

// Records where the pointer went down and clears the dragging flag, so dragEnd() can tell a drag
// from a plain click.
void PlayerInputActions::dragStart(double x, double y) {
    if (m_disposed || !m_host.isActive()) {
        return;
    }
    PlayerSessionController& ui = m_host.ui();
    // Plain field writes: nothing shows until the pointer has moved far enough.
    ui.setDragStart(QPointF(x, y));
    ui.setSeekPreview(ui.position());
    ui.setDraggingSeek(false);
}

void PlayerInputActions::dragUpdate(double x, double /*y*/) {
    if (m_disposed || !m_host.isActive()) {
        return;
    }
    const std::optional<QPointF> start = m_host.ui().dragStart();
    if (!start || m_host.isLive()) {
        return;
    }
    // The offset comes from the whole distance since the press, not from the last move, so
    // repeated updates do not add up. At 50 px per second, 125 px to the right of a drag begun at
    // 60 s previews 62.5 s.
    const double dx = x - start->x();
    if (std::abs(dx) < kDragThresholdPx) {
        return;
    }
    // Measured from the position before the drag: position events are dropped meanwhile.
    const Ms offset(std::llround(dx / kDragPxPerSecond * 1000.0));
    const Ms preview = boundDuration(m_host.ui().position() + offset);
    m_host.updatePlayerUi([preview](PlayerSessionController& c) {
        c.setDraggingSeek(true);
        c.setControlsVisible(true);
        c.setSeekPreview(preview);
    });
}

void PlayerInputActions::dragEnd() {
    if (m_disposed || !m_host.isActive()) {
        return;
    }
    // The flag is set only once the threshold is passed, so a click that hardly moved seeks
    // nowhere.
    if (m_host.ui().draggingSeek()) {
        (void)seekTo(m_host.ui().seekPreview());
    }
    // Cleared without waiting for the engine's answer, so a refused seek cannot leave the preview
    // standing.
    m_host.updatePlayerUi([](PlayerSessionController& c) { c.setDraggingSeek(false); });
    m_host.scheduleControlsHide();
}

// ---- seeking ----

PlayerInputActions::Ms PlayerInputActions::boundDuration(Ms d) const {
    if (d < Ms(0)) {
        return Ms(0);
    }
    // A duration of zero counts as not known, and then only the lower bound holds: a target of 95
    // s stays 95 s, but becomes 90 s once the duration is known to be 90 s.
    const Ms duration = m_host.ui().duration();
    if (duration > Ms(0) && d > duration) {
        return duration;
    }
    return d;
}

void PlayerInputActions::seekRelativeNow(double seconds) {
    (void)seekRelative(Ms(std::llround(seconds * 1000.0)));
}

// Seeks at once from the current position, without joining or ending a keyboard burst. Nothing is
// shown when the engine refuses.
QCoro::Task<void> PlayerInputActions::seekRelative(Ms step) {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    if (m_host.isLive()) {
        m_host.showOsd(kLiveSeekText, kLiveIcon);
        co_return;
    }
    auto alive = guard(this);
    const Ms target = boundDuration(m_host.ui().position() + step);
    const bool ok = co_await m_host.engineSeek(target);
    if (!alive || !ok) {
        co_return;
    }
    // The sign is dropped here because the text and the icon take it from the step itself. Parts
    // of a second are cut off, so -1,500 ms reads as -1.
    const qint64 seconds = std::abs(step.count()) / 1000;
    m_host.showOsd((step < Ms(0) ? QStringLiteral("-") : QStringLiteral("+")) +
                       QString::number(seconds) + QStringLiteral(" segundos"),
                   step < Ms(0) ? QStringLiteral("replay_10") : QStringLiteral("forward_10"));
}

// Forgets the burst but leaves the preview and the dragging flag alone; both callers end those
// themselves, since a commit still has to wait for the engine first.
void PlayerInputActions::cancelKeyboardSeek() {
    // Read before the reset, so the change signal is sent only when a burst really ended.
    const bool was = m_keyboardSeekBase.has_value();
    m_keyboardSeekTimer.stop();
    m_keyboardSeekBase.reset();
    m_keyboardSeekDelta = Ms(0);
    if (was) {
        Q_EMIT seekPendingChanged();
    }
}

QCoro::Task<void> PlayerInputActions::seekTo(Ms target) {
    if (m_disposed || !m_host.isActive() || m_host.isLive()) {
        co_return;
    }
    // The burst must go before the new seek is sent, or its timer would fire later and move
    // playback away from the target just chosen.
    if (m_keyboardSeekBase) {
        // The pending burst is dropped, and with it its preview: left set, it would keep
        // dropping every position event.
        cancelKeyboardSeek();
        m_host.updatePlayerUi([](PlayerSessionController& c) { c.setDraggingSeek(false); });
    }
    auto alive = guard(this);
    const bool ok = co_await m_host.engineSeek(boundDuration(target));
    if (!alive || !ok) {
        co_return;
    }
    m_host.showOsd(PlayerFormat::clock(target.count()), QStringLiteral("schedule"));
}

QString PlayerInputActions::burstLabel(Ms delta) {
    const qint64 seconds = std::abs(delta.count()) / 1000;
    return (delta >= Ms(0) ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(seconds);
}

// Adds one step to the burst and shows where it would land; the engine hears nothing until the
// timer runs out. With a base of 60 s, three steps of 10 s preview 70, 80 and 90 s and end in a
// single seek to 90 s.
void PlayerInputActions::queueKeyboardSeek(Ms step) {
    if (m_disposed || !m_host.isActive()) {
        return;
    }
    if (m_host.isLive()) {
        m_host.showOsd(kLiveSeekText, kLiveIcon);
        return;
    }
    const bool wasPending = m_keyboardSeekBase.has_value();
    // The base is taken once, at the first press, so the later steps count from one fixed point
    // even if the position changes.
    if (!wasPending) {
        m_keyboardSeekBase = m_host.ui().position();
    }
    // Only the preview and the final target are bounded, not this sum: a base of 5 s with a sum of
    // -20 s previews 0.
    m_keyboardSeekDelta += step;
    m_keyboardSeekTimer.stop();
    const Ms preview = boundDuration(*m_keyboardSeekBase + m_keyboardSeekDelta);
    // The dragging flag is borrowed from the drag: while it is set, position events do not
    // overwrite the preview.
    m_host.updatePlayerUi([preview](PlayerSessionController& c) {
        c.setControlsVisible(true);
        c.setDraggingSeek(true);
        c.setSeekPreview(preview);
    });
    m_host.showOsd(burstLabel(m_keyboardSeekDelta),
                   m_keyboardSeekDelta >= Ms(0) ? QStringLiteral("keyboard_double_arrow_right")
                                                : QStringLiteral("keyboard_double_arrow_left"));
    // Started afresh by each press, so the commit comes a full interval after the last one and not
    // after the first.
    m_keyboardSeekTimer.start();
    // Later presses of the same burst leave seekPending as it was, so they send no signal.
    if (!wasPending) {
        Q_EMIT seekPendingChanged();
    }
}

QCoro::Task<void> PlayerInputActions::commitKeyboardSeek() {
    // Copied before cancelKeyboardSeek() clears them. The burst is ended before the wait, so a key
    // pressed meanwhile opens a new burst with its own base.
    const std::optional<Ms> base = m_keyboardSeekBase;
    const Ms delta = m_keyboardSeekDelta;
    cancelKeyboardSeek();
    if (m_disposed) {
        co_return;
    }
    if (base && delta != Ms(0) && !m_host.isLive()) {
        auto alive = guard(this);
        const Ms target = boundDuration(*base + delta);
        const bool ok = co_await m_host.engineSeek(target);
        if (!alive || !m_host.isActive()) {
            co_return;
        }
        // A refused seek still ends the preview, or position events would stay dropped.
        m_host.updatePlayerUi([ok, target](PlayerSessionController& c) {
            // The position is set by hand so that a burst begun before the next position event
            // starts from the target and not from the old place.
            if (ok) {
                c.setPosition(target);
                c.setSeekPreview(target);
            }
            c.setDraggingSeek(false);
        });
        m_host.scheduleControlsHide();
        co_return;
    }
    // Reached when the steps cancelled out, as +10 s and -10 s do, when there was no burst, or
    // when the stream is live: no seek is sent, but the preview still has to end.
    m_host.updatePlayerUi([](PlayerSessionController& c) { c.setDraggingSeek(false); });
}

// ---- play, speed ----

QCoro::Task<void> PlayerInputActions::togglePlay() {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    auto alive = guard(this);
    // Chosen from the controller's state at the time of the call. The message waits for the
    // engine's answer, so it never announces a change that was refused.
    if (m_host.ui().playing()) {
        const bool ok = co_await m_host.enginePause();
        if (!alive || !ok) {
            co_return;
        }
        m_host.showOsd(QStringLiteral("Pausado"), QStringLiteral("pause"));
    } else {
        const bool ok = co_await m_host.enginePlay();
        if (!alive || !ok) {
            co_return;
        }
        m_host.showOsd(QStringLiteral("Reproduzindo"), QStringLiteral("play_arrow"));
    }
    m_host.scheduleControlsHide();
}

QString PlayerInputActions::speedLabel(double speed) {
    // The tolerance absorbs rounding errors in the sum of steps. 2.0 gives 2x, while 1.5 is not
    // whole and gives 1.50x.
    const bool whole = std::abs(speed - std::round(speed)) < 1e-9;
    return (whole ? QString::number(std::llround(speed)) : QString::number(speed, 'f', 2)) +
           QStringLiteral("x");
}

double PlayerInputActions::nextCycleSpeed(double speed) {
    static constexpr double kCycle[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    for (double s : kCycle) {
        if (s > speed + 0.01) {
            return s;
        }
    }
    return kCycle[0];
}

QCoro::Task<void> PlayerInputActions::setSpeed(double speed) {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    auto alive = guard(this);
    // Set before the engine answers, so a second key press during the wait steps on from the new
    // speed: 1.0, 1.25, 1.5.
    m_host.ui().setSpeed(speed);
    const bool ok = co_await m_host.engineSetSpeed(speed);
    if (!alive || !ok) {
        co_return;
    }
    m_host.showOsd(speedLabel(speed), QStringLiteral("speed"));
}

QCoro::Task<void> PlayerInputActions::cycleSpeed() {
    co_await setSpeed(nextCycleSpeed(m_host.ui().speed()));
}

// ---- volume ----

QCoro::Task<void> PlayerInputActions::setVolume(double volume) {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    auto alive = guard(this);
    // The volume keys and the wheel pass their sums unbounded and rely on this: a step down from 3
    // asks for -2 and becomes 0.
    const double v = std::clamp(volume, 0.0, 100.0);
    PlayerSessionController& ui = m_host.ui();
    // An audible volume ends the mute and becomes the level to return to. Zero changes neither, so
    // the last audible level is kept for a later unmute.
    if (v > 0) {
        ui.setVolumeBeforeMute(v);
        ui.setMuted(false);
    }
    const bool ok = co_await m_host.engineSetVolume(v);
    if (!alive || !ok) {
        co_return;
    }
    // Saved only after the engine has accepted the volume, so a refused one is not remembered.
    persistVolumePreference(v);
    m_host.showOsd(
        QStringLiteral("Volume ") + QString::number(std::llround(v)) + QStringLiteral("%"),
        v == 0 ? QStringLiteral("volume_off") : QStringLiteral("volume_up"));
}

QCoro::Task<void> PlayerInputActions::toggleMute() {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    auto alive = guard(this);
    PlayerSessionController& ui = m_host.ui();
    const bool mute = !ui.muted();
    // The level is noted before the engine is silenced, and a volume of zero does not replace an
    // earlier audible one.
    if (mute && ui.volume() > 0) {
        ui.setVolumeBeforeMute(ui.volume());
    }
    ui.setMuted(mute);
    // The lower bound of 1 keeps an unmute from ending in silence. Muting at 40 sends 0, and the
    // next toggle sends 40 again.
    const double engineVolume = mute ? 0.0 : std::clamp(ui.volumeBeforeMute(), 1.0, 100.0);
    const bool ok = co_await m_host.engineSetVolume(engineVolume);
    if (!alive || !ok) {
        co_return;
    }
    persistVolumePreference(engineVolume);
    if (mute) {
        m_host.showOsd(QStringLiteral("Mudo"), QStringLiteral("volume_off"));
    } else {
        m_host.showOsd(QStringLiteral("Audio ativado"), QStringLiteral("volume_up"));
    }
}

// Reads the mute flag and the level before mute from the controller, so callers must have updated
// both first. The write is started and not awaited.
void PlayerInputActions::persistVolumePreference(double volume) {
    const PlayerSessionController& ui = m_host.ui();
    PlayerVolumeState state;
    state.volume = std::clamp(volume, 0.0, 100.0);
    state.volumeBeforeMute = std::clamp(ui.volumeBeforeMute(), 1.0, 100.0);
    // A volume turned down to zero is stored as muted too, even though setVolume() leaves the
    // controller's flag alone.
    state.muted = ui.muted() || volume <= 0;
    (void)storeVolume(m_host.uiStateService(), SessaoService::instance().session(), state);
}

// ---- panels ----

void PlayerInputActions::togglePanel(PlayerPanel panel) {
    // A panel that is not drawn would only keep the controls up for good.
    if (m_disposed || !m_host.isActive() || !m_panelHook) {
        return;
    }
    // Asking for the panel that is already open closes it. The hook then gets the panel read back
    // from the controller, so on closing it is told None.
    m_host.updatePlayerUi([panel](PlayerSessionController& c) {
        c.setControlsVisible(true);
        c.setPanel(c.panel() == panel ? PlayerPanel::None : panel);
    });
    m_host.scheduleControlsHide();
    if (m_panelHook) {
        m_panelHook(m_host.ui().panel());
    }
}

}  // namespace corvane
