/*
 * Stores plain values behind a single notification: every property names changed() as its signal,
 * so one emission makes QML read its bindings again. Writers pass update() a function that calls
 * the setters they need, and listeners see those writes together. The setters neither check nor
 * adjust a value and never touch a second field, so keeping related fields in step is the writer's
 * job. Optionals and durations reach QML through readers that turn them into flags, texts and
 * millisecond counts.
 */
#pragma once
// The player screen's UI state: what the media engine last reported and what the screen
// shows. A change notifier: update(fn) runs fn and then notifies once (changed()). Only the
// player screen's state writes it; the screen's QML reads it.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "service/cast/cast_device_model.h"

namespace corvane {

// The properties have no WRITE part and the setters are not invokable, so QML can read this state
// but not change it.
class PlayerSessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player state owns its controller")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(bool maximized READ maximized NOTIFY changed)
    Q_PROPERTY(bool draggingSeek READ draggingSeek NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(double volumeBeforeMute READ volumeBeforeMute NOTIFY changed)
    Q_PROPERTY(double speed READ speed NOTIFY changed)
    Q_PROPERTY(AspectRatioMode aspectRatioMode READ aspectRatioMode NOTIFY changed)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(bool hasResumePosition READ hasResumePosition NOTIFY changed)
    Q_PROPERTY(qint64 seekPreviewMs READ seekPreviewMs NOTIFY changed)
    Q_PROPERTY(Panel panel READ panel NOTIFY changed)
    Q_PROPERTY(bool hasOsdText READ hasOsdText NOTIFY changed)
    Q_PROPERTY(QString osdText READ osdTextOrEmpty NOTIFY changed)
    Q_PROPERTY(QString osdIcon READ osdIcon NOTIFY changed)
    // Casting: a scan under way, the receiver cast to and the ones being connected or
    // disconnected (empty texts for none).
    Q_PROPERTY(bool castScanning READ castScanning NOTIFY changed)
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(QString activeCastDeviceId READ activeCastDeviceId NOTIFY changed)
    Q_PROPERTY(QString activeCastDeviceName READ activeCastDeviceName NOTIFY changed)
    Q_PROPERTY(QString connectingCastDeviceId READ connectingCastDeviceIdOrEmpty NOTIFY changed)
    Q_PROPERTY(
        QString disconnectingCastDeviceId READ disconnectingCastDeviceIdOrEmpty NOTIFY changed)

public:
    using Ms = std::chrono::milliseconds;

    // How the picture fills the screen; every screen starts with Contain.
    enum class AspectRatioMode { Original, Contain, Cover };
    // Registers the values with the meta-object system, so QML can compare the property with names
    // instead of numbers.
    Q_ENUM(AspectRatioMode)
    // The side panel shown.
    enum class Panel { None, Quality, Cast, Diagnostic, AspectRatio };
    Q_ENUM(Panel)

    explicit PlayerSessionController(QObject* parent = nullptr);

    // Runs fn, then notifies the listeners.
    void update(const std::function<void(PlayerSessionController&)>& fn);

    bool ready() const { return m_ready; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool muted() const { return m_muted; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool cursorVisible() const { return m_cursorVisible; }
    bool fullscreen() const { return m_fullscreen; }
    bool maximized() const { return m_maximized; }
    bool draggingSeek() const { return m_draggingSeek; }
    double volume() const { return m_volume; }                      // 0 … 100
    // setMuted() saves nothing here: whoever mutes must write the current volume first, or
    // unmuting restores an older one.
    double volumeBeforeMute() const { return m_volumeBeforeMute; }  // 1 … 100
    double speed() const { return m_speed; }
    AspectRatioMode aspectRatioMode() const { return m_aspectRatioMode; }
    Ms position() const { return m_position; }
    Ms duration() const { return m_duration; }
    // None differs from zero: a resume position of 0 ms still makes hasResumePosition() true.
    std::optional<Ms> resumePosition() const { return m_resumePosition; }
    // Held apart from the position, so a position written during a drag does not overwrite the
    // previewed target.
    Ms seekPreview() const { return m_seekPreview; }
    std::optional<QPointF> dragStart() const { return m_dragStart; }
    Panel panel() const { return m_panel; }
    std::optional<QString> osdText() const { return m_osdText; }
    QString osdIcon() const { return m_osdIcon; }  // a Material icon name
    bool castScanning() const { return m_castScanning; }
    // Returns a reference to the member, which setCastDevices() replaces; copy the list before an
    // update if the old one is still needed. It is no property, so QML does not get it from here.
    const QList<CastDeviceModel>& castDevices() const { return m_castDevices; }
    const std::optional<CastDeviceModel>& activeCastDevice() const { return m_activeCastDevice; }
    const std::optional<CastPlaybackDiagnostic>& castDiagnostic() const { return m_castDiagnostic; }
    const std::optional<QString>& connectingCastDeviceId() const {
        return m_connectingCastDeviceId;
    }
    const std::optional<QString>& disconnectingCastDeviceId() const {
        return m_disconnectingCastDeviceId;
    }
    int castWatchdogFailures() const { return m_castWatchdogFailures; }
    // The receiver is the one cast to (receivers are compared by id).
    bool isActiveCastDevice(const QString& id) const {
        // Without a receiver this is false even for an empty id, whereas comparing with
        // activeCastDeviceId() would match the empty text it gives for none.
        return m_activeCastDevice && m_activeCastDevice->id == id;
    }

    // Field writes; they notify nobody until update() ends.
    void setReady(bool v) { m_ready = v; }
    void setPlaying(bool v) { m_playing = v; }
    void setBuffering(bool v) { m_buffering = v; }
    void setMuted(bool v) { m_muted = v; }
    void setControlsVisible(bool v) { m_controlsVisible = v; }
    void setCursorVisible(bool v) { m_cursorVisible = v; }
    void setFullscreen(bool v) { m_fullscreen = v; }
    void setMaximized(bool v) { m_maximized = v; }
    void setDraggingSeek(bool v) { m_draggingSeek = v; }
    // Stored as given: setVolume(130) would read back as 130, so the caller must keep to 0 … 100.
    void setVolume(double v) { m_volume = v; }
    void setVolumeBeforeMute(double v) { m_volumeBeforeMute = v; }
    void setSpeed(double v) { m_speed = v; }
    void setAspectRatioMode(AspectRatioMode v) { m_aspectRatioMode = v; }
    void setPosition(Ms v) { m_position = v; }
    void setDuration(Ms v) { m_duration = v; }
    void setResumePosition(std::optional<Ms> v) { m_resumePosition = v; }
    void setSeekPreview(Ms v) { m_seekPreview = v; }
    void setDragStart(std::optional<QPointF> v) { m_dragStart = v; }
    void setPanel(Panel v) { m_panel = v; }
    // None takes the text away; an empty string still counts as a text and leaves hasOsdText()
    // true.
    void setOsdText(std::optional<QString> v) { m_osdText = std::move(v); }
    void setOsdIcon(QString v) { m_osdIcon = std::move(v); }
    void setCastScanning(bool v) { m_castScanning = v; }
    void setCastDevices(QList<CastDeviceModel> v) { m_castDevices = std::move(v); }
    // casting() and the active id and name all derive from this one field, so resetting it clears
    // the three together. The diagnostic, the connecting and disconnecting ids and the watchdog
    // count stay until they are written themselves.
    void setActiveCastDevice(std::optional<CastDeviceModel> v) {
        m_activeCastDevice = std::move(v);
    }
    void setCastDiagnostic(std::optional<CastPlaybackDiagnostic> v) {
        m_castDiagnostic = std::move(v);
    }
    void setConnectingCastDeviceId(std::optional<QString> v) {
        m_connectingCastDeviceId = std::move(v);
    }
    void setDisconnectingCastDeviceId(std::optional<QString> v) {
        m_disconnectingCastDeviceId = std::move(v);
    }
    // Written without a rebuild: nothing on screen shows the count.
    void setCastWatchdogFailures(int v) { m_castWatchdogFailures = v; }

    // Plain numbers for QML, which has no type for chrono durations: a position of 90 s reads as
    // 90000.
    qint64 positionMs() const { return m_position.count(); }
    qint64 durationMs() const { return m_duration.count(); }
    bool hasResumePosition() const { return m_resumePosition.has_value(); }
    qint64 seekPreviewMs() const { return m_seekPreview.count(); }
    bool hasOsdText() const { return m_osdText.has_value(); }
    // No text and an empty text look the same here; hasOsdText() tells them apart.
    QString osdTextOrEmpty() const { return m_osdText.value_or(QString()); }
    bool casting() const { return m_activeCastDevice.has_value(); }
    // Gives an empty text rather than reading through an empty optional, which would be undefined
    // behaviour.
    QString activeCastDeviceId() const {
        return m_activeCastDevice ? m_activeCastDevice->id : QString();
    }
    QString activeCastDeviceName() const {
        return m_activeCastDevice ? m_activeCastDevice->name : QString();
    }
    QString connectingCastDeviceIdOrEmpty() const {
        return m_connectingCastDeviceId.value_or(QString());
    }
    QString disconnectingCastDeviceIdOrEmpty() const {
        return m_disconnectingCastDeviceId.value_or(QString());
    }

Q_SIGNALS:
    // Does not say which field changed, so each emission has the bindings on all the properties
    // evaluated again. Five setters inside one update() cost one such round; five updates cost
    // five.
    void changed();

private:
    bool m_ready = false;
    bool m_playing = false;
    // Starts true while ready and playing start false, so a new session reads as buffering until a
    // writer clears it.
    bool m_buffering = true;
    bool m_muted = false;
    bool m_controlsVisible = true;
    bool m_cursorVisible = true;
    bool m_fullscreen = false;
    bool m_maximized = false;
    bool m_draggingSeek = false;
    double m_volume = 100.0;
    // Starts at full volume like m_volume, so unmuting before any volume was saved has a usable
    // value.
    double m_volumeBeforeMute = 100.0;
    double m_speed = 1.0;
    AspectRatioMode m_aspectRatioMode = AspectRatioMode::Contain;
    Ms m_position{0};
    // Zero until a duration is written; code that divides the position by it must handle zero
    // first.
    Ms m_duration{0};
    std::optional<Ms> m_resumePosition;
    Ms m_seekPreview{0};
    // A point is held only while one is set; none stands for no start point, since (0, 0) is a
    // valid position.
    std::optional<QPointF> m_dragStart;
    Panel m_panel = Panel::None;
    std::optional<QString> m_osdText;
    QString m_osdIcon = QStringLiteral("info");
    bool m_castScanning = false;
    QList<CastDeviceModel> m_castDevices;
    std::optional<CastDeviceModel> m_activeCastDevice;
    std::optional<CastPlaybackDiagnostic> m_castDiagnostic;
    // Separate from the active receiver, so a connection can be under way to one device while
    // another is still the one cast to.
    std::optional<QString> m_connectingCastDeviceId;
    std::optional<QString> m_disconnectingCastDeviceId;
    // Changing the active receiver does not reset this count; the writer has to set it back to
    // zero itself.
    int m_castWatchdogFailures = 0;
};

using PlayerPanel = PlayerSessionController::Panel;
using PlayerAspectRatioMode = PlayerSessionController::AspectRatioMode;

}  // namespace corvane
