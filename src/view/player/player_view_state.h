#pragma once
// The state of the player screen (PlayerView.qml): it follows the media engine's events,
// prepares the window and the media in order, resumes at the stored position, and closes
// and disposes the screen. The engine lives in a PlayerEngineHost, the desktop's parts in a
// PlayerDesktopWiring, both owned here. The QML file lays out what the controller holds;
// every UI change goes through updatePlayerUi (or, for the few plain writes, setState).

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "controller/player_session_controller.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "model/playback_progress_model.h"
#include "platform/mpv/mpv_engine.h"
#include "view/player/player_desktop_wiring.h"
#include "view/player/player_engine_host.h"
#include "view/shell/navigator.h"

namespace corvane {

class PlayerUiStateService;
class PlayerInputActions;
class PlayerProgressActions;
class PlayerCastActions;
class PlayerCastService;
class PlayerCastServiceInterface;
class PlayerViewStateHost;

// Durations of the screen's timers; tests shorten them.
struct PlayerViewTiming {
    std::chrono::milliseconds controlsHide{4000};
    std::chrono::milliseconds cursorHide{3000};
    std::chrono::milliseconds progressInterval{15000};
    std::chrono::milliseconds osd{1200};
    // A wait (the start, then buffering) shows its spinner only once it has lasted this
    // long: a fast load shows none, and nothing animates while libmpv opens the stream.
    std::chrono::milliseconds waitIndicatorDelay{500};
    // Casting: the pause before a scan, the liveness check and the remote reading.
    std::chrono::milliseconds castScanDelay{180};
    std::chrono::milliseconds castWatchdog{6000};
    std::chrono::milliseconds castDiagnostic{15000};
};

// The process-wide objects a screen uses; each left empty is the app's own.
struct PlayerViewServices {
    KeepAwakeState* keepAwake = nullptr;
    WindowShell* windowShell = nullptr;
    PlayerTray* tray = nullptr;
    NotificationSetupState* notifications = nullptr;
    PlayerUiStateService* uiState = nullptr;
    // Empty: the screen makes its own PlayerCastService (and disposes it).
    PlayerCastServiceInterface* cast = nullptr;
};

class PlayerViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What to play; set before start().
    Q_PROPERTY(QVariant item READ itemValue WRITE setItemValue NOTIFY mediaChanged)
    Q_PROPERTY(QVariant source READ sourceValue WRITE setSourceValue NOTIFY mediaChanged)
    Q_PROPERTY(
        bool startFullscreen READ startFullscreen WRITE setStartFullscreen NOTIFY mediaChanged)
    // False: the engine draws nowhere (vo=null, ao=null) and the screen has no video surface.
    Q_PROPERTY(bool videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    // The navigator the screen is a route of, and the route's item; closing pops it.
    Q_PROPERTY(
        corvane::Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(QQuickItem* routeItem READ routeItem WRITE setRouteItem NOTIFY navigatorChanged)

    Q_PROPERTY(corvane::PlayerSessionController* controller READ controller CONSTANT)
    Q_PROPERTY(corvane::MpvEngine* engine READ engine NOTIFY engineChanged)
    Q_PROPERTY(bool started READ started NOTIFY lifecycleChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY lifecycleChanged)
    Q_PROPERTY(bool disposed READ disposed NOTIFY lifecycleChanged)

    // Derived from the media and the controller.
    Q_PROPERTY(bool hasPlaybackError READ hasPlaybackError NOTIFY uiChanged)
    Q_PROPERTY(QString playbackError READ playbackErrorText NOTIFY uiChanged)
    Q_PROPERTY(QString title READ title NOTIFY mediaChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY mediaChanged)
    Q_PROPERTY(QString episodeCode READ episodeCodeText NOTIFY mediaChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY uiChanged)
    Q_PROPERTY(int videoFit READ videoFit NOTIFY uiChanged)  // an MpvVideoItem::FitMode
    // The spinners, each only while its wait has lasted waitIndicatorDelay: the start
    // spinner until ready, the buffering indicator while ready and buffering.
    Q_PROPERTY(bool startSpinnerShown READ startSpinnerShown NOTIFY uiChanged)
    Q_PROPERTY(bool bufferingShown READ bufferingShown NOTIFY uiChanged)
    // What draws the video ("libmpv/opengl" once the video surface is up), for diagnostics.
    Q_PROPERTY(QString rendererName READ rendererName NOTIFY rendererNameChanged)
    // The action sets: keys, wheel, drag and the controls' actions; progress and the prompts.
    Q_PROPERTY(corvane::PlayerInputActions* input READ input CONSTANT)
    Q_PROPERTY(corvane::PlayerProgressActions* progress READ progress CONSTANT)
    // Casting: the cast panel's scan, the start on a receiver and the disconnect.
    Q_PROPERTY(corvane::PlayerCastActions* cast READ cast CONSTANT)

public:
    using Ms = std::chrono::milliseconds;
    using UiStep = std::function<void(PlayerSessionController&)>;

    explicit PlayerViewState(QObject* parent = nullptr);
    PlayerViewState(PlayerViewServices services, PlayerViewTiming timing,
                    QObject* parent = nullptr);
    ~PlayerViewState() override;

    // Media, in C++ form.
    void setMedia(CatalogItemModel item, CatalogSourceModel source, bool startFullscreen = false);
    const CatalogItemModel& item() const { return m_item; }
    const CatalogSourceModel& source() const { return m_source; }
    bool startFullscreen() const { return m_startFullscreen; }
    void setStartFullscreen(bool on);
    bool videoOutput() const { return m_videoOutput; }
    void setVideoOutput(bool on);
    // Options handed to the engine when it is made (after those of videoOutput).
    void setEngineOptions(MpvOptions options) { m_engineOptions = std::move(options); }

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QQuickItem* routeItem() const { return m_routeItem; }
    void setRouteItem(QQuickItem* item);

    PlayerSessionController* controller() const { return m_controller; }
    MpvEngine* engine() const;
    bool started() const { return m_started; }
    bool closing() const { return m_closing; }
    bool disposed() const { return m_disposed; }
    // Mounted and not disposed: what every late step tests before it touches the state.
    bool isActive() const { return m_started && !m_disposed; }

    std::optional<QString> playbackError() const { return m_playbackError; }
    bool hasPlaybackError() const { return m_playbackError.has_value(); }
    QString playbackErrorText() const { return m_playbackError.value_or(QString()); }
    QString title() const { return m_item.title; }
    QString displayTitle() const;
    std::optional<QString> episodeCode() const;
    QString episodeCodeText() const { return episodeCode().value_or(QString()); }
    bool isLive() const;
    int videoFit() const;
    QString rendererName() const;
    bool startSpinnerShown() const { return m_waitShown && !m_controller->ready(); }
    bool bufferingShown() const {
        return m_waitShown && m_controller->ready() && m_controller->buffering();
    }

    // m:ss, or h:mm:ss from an hour up.
    Q_INVOKABLE static QString format(qint64 ms);
    static QString format(Ms d) { return format(static_cast<qint64>(d.count())); }

    // The set-up: window listener, engine, its events, then the preparation (not awaited),
    // notifications and tray (not awaited), and the after-first-frame step. Once.
    Q_INVOKABLE void start();
    // Leaves the screen: the route is popped with the PlayerResult of the closing save. A
    // request while one is under way, or after dispose, does nothing.
    Q_INVOKABLE void closePlayer();
    QCoro::Task<void> close();
    // Releases everything the screen holds; once. The screen's destruction calls it too.
    Q_INVOKABLE void dispose();

    // Runs step on the controller and notifies, while the screen is mounted and not
    // disposed; otherwise step does not run. Every UI change goes through here.
    void updatePlayerUi(const UiStep& step);

    // Shared operations of the screen.
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void scheduleControlsHide();
    Q_INVOKABLE void scheduleCursorHide();
    Q_INVOKABLE void showOsd(const QString& text, const QString& icon);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void toggleMaximize();
    // Escape: leaves full screen first, then closes. True when the key was taken.
    Q_INVOKABLE bool handleEscape();

    // Window events.
    Q_INVOKABLE void onWindowMaximize();
    Q_INVOKABLE void onWindowUnmaximize();
    Q_INVOKABLE void onWindowFocus();

    const PlayerViewTiming& timing() const { return m_timing; }
    // The engine's owner; the action sets make their engine calls through it.
    PlayerEngineHost& engineHost() { return m_engineHost; }
    PlayerDesktopWiring& desktop() { return m_desktop; }

    // The action sets, owned by the state.
    PlayerInputActions* input() const { return m_input; }
    PlayerProgressActions* progress() const { return m_progress; }
    PlayerCastActions* cast() const { return m_cast; }
    PlayerCastServiceInterface& castService() { return *m_castService; }
    PlayerUiStateService& uiStateService() { return *m_uiStateService; }

Q_SIGNALS:
    void mediaChanged();
    void videoOutputChanged();
    void navigatorChanged();
    void engineChanged();
    void lifecycleChanged();
    void rendererNameChanged();
    // The screen rebuilds: the controller or the playback error changed.
    void uiChanged();
    // The keyboard focus belongs to the screen's focus node ("player-focus").
    void focusRequested();
    // The screen closed with this result (a PlayerResult), just before its route is popped.
    void closed(const QVariant& result);

protected:
    // The stored progress of a save made now, or nothing (then the screen closes with an
    // empty result). Called on every pause or end of playback, by the progress timer, by the
    // closing path (awaited), at dispose and when the tray quits the application. A save
    // takes what it needs from the state before its first suspension.
    virtual QCoro::Task<std::optional<PlaybackProgressModel>> saveProgress();
    // After every position the screen shows: the next-episode and end-of-playback checks.
    virtual void afterPositionUpdate();

    // A plain state write: the step runs and the screen rebuilds; callers test isActive().
    void setState(const UiStep& step);

private:
    // PlayerViewState properties from QML.
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItemValue(const QVariant& value);
    QVariant sourceValue() const { return QVariant::fromValue(m_source); }
    void setSourceValue(const QVariant& value);

    void bindPlayerStreams();
    void waitForFirstFrame();
    void afterFirstFrame();
    QCoro::Task<void> prepareWindowAndMedia();
    // Its second half (volume, ready, full screen), once a held load has gone.
    QCoro::Task<void> finishPreparation();
    void releaseHeldPreparation();
    QCoro::Task<void> restoreVolumePreference();
    QCoro::Task<void> openMedia();
    QCoro::Task<void> applyResumePosition();
    QCoro::Task<void> saveOnQuit();
    void startSave();
    void setPlaybackError(const QString& text);
    void followWait();
    void finishClose(const PlayerResult& result);

    PlayerViewServices m_services;
    PlayerViewTiming m_timing;
    PlayerSessionController* m_controller = nullptr;
    PlayerDesktopWiring m_desktop;
    PlayerUiStateService* m_uiStateService = nullptr;

    CatalogItemModel m_item;
    CatalogSourceModel m_source;
    bool m_startFullscreen = false;
    bool m_videoOutput = true;
    MpvOptions m_engineOptions;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_routeItem;

    PlayerEngineHost m_engineHost;
    QMetaObject::Connection m_firstFrameConnection;
    QMetaObject::Connection m_routeWindowConnection;

    QTimer m_controlsHideTimer;
    QTimer m_cursorHideTimer;
    QTimer m_progressTimer;
    QTimer m_osdTimer;
    QTimer m_waitTimer;
    bool m_firstFrameDrawn = false;
    bool m_preparationHeld = false;  // waits for the held load or the first frame
    bool m_waitShown = false;        // the current wait has lasted long enough to be shown

    bool m_started = false;
    bool m_closing = false;
    bool m_disposed = false;
    std::optional<QString> m_playbackError;

    std::unique_ptr<PlayerViewStateHost> m_actionHost;
    PlayerInputActions* m_input = nullptr;
    PlayerProgressActions* m_progress = nullptr;
    std::unique_ptr<PlayerCastService> m_ownCastService;
    PlayerCastServiceInterface* m_castService = nullptr;
    PlayerCastActions* m_cast = nullptr;
};

}  // namespace corvane
