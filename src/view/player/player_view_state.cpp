#include "view/player/player_view_state.h"

#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/mpv/mpv_video_item.h"
#include "service/cast/player_cast_service.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/player_ui_state_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/player/player_cast_actions.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_input_format.h"
#include "view/player/player_input_host.h"
#include "view/player/player_progress_actions.h"

namespace corvane {

namespace {

constexpr qint64 kResumeThresholdSeconds = 5;

bool isLiveType(const CatalogItemModel& item) {
    return item.contentType == QLatin1String("live");
}

std::chrono::milliseconds fromSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

double toSeconds(std::chrono::milliseconds ms) {
    return static_cast<double>(ms.count()) / 1000.0;
}

QCoro::Task<void> done() {
    co_return;
}

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

PlayerViewState::PlayerViewState(QObject* parent)
    : PlayerViewState(PlayerViewServices{}, PlayerViewTiming{}, parent) {}

PlayerViewState::PlayerViewState(PlayerViewServices services, PlayerViewTiming timing,
                                 QObject* parent)
    : QObject(parent),
      m_services(services),
      m_timing(timing),
      m_controller(new PlayerSessionController(this)),
      m_desktop(services.keepAwake, services.windowShell, services.tray, services.notifications),
      m_uiStateService(services.uiState ? services.uiState : &PlayerUiStateService::instance()) {
    // The wait follows first, so the rebuild that comes next reads the spinners' new state.
    connect(m_controller, &PlayerSessionController::changed, this, &PlayerViewState::followWait);
    connect(m_controller, &PlayerSessionController::changed, this, &PlayerViewState::uiChanged);
    connect(&m_engineHost, &PlayerEngineHost::engineChanged, this, &PlayerViewState::engineChanged);
    connect(&m_engineHost, &PlayerEngineHost::rendererNameChanged, this,
            &PlayerViewState::rendererNameChanged);
    bindPlayerStreams();
    connect(&m_desktop, &PlayerDesktopWiring::windowMaximizedChanged, this,
            [this](bool maximized) { maximized ? onWindowMaximize() : onWindowUnmaximize(); });
    connect(&m_desktop, &PlayerDesktopWiring::windowActivated, this,
            &PlayerViewState::onWindowFocus);
    m_actionHost = std::make_unique<PlayerViewStateHost>(*this);
    m_input = new PlayerInputActions(*m_actionHost, {}, this);
    m_progress = new PlayerProgressActions(*m_actionHost, {}, this);
    if (services.cast) {
        m_castService = services.cast;
    } else {
        m_ownCastService = std::make_unique<PlayerCastService>();
        m_castService = m_ownCastService.get();
    }
    m_cast = new PlayerCastActions(
        *m_actionHost, *m_castService,
        PlayerCastTiming{m_timing.castScanDelay, m_timing.castWatchdog, m_timing.castDiagnostic},
        this);

    m_controlsHideTimer.setSingleShot(true);
    m_controlsHideTimer.setInterval(m_timing.controlsHide);
    connect(&m_controlsHideTimer, &QTimer::timeout, this, [this] {
        if (isActive() && m_controller->playing()) {
            setState([](auto& c) { c.setControlsVisible(false); });
        }
    });
    m_cursorHideTimer.setSingleShot(true);
    m_cursorHideTimer.setInterval(m_timing.cursorHide);
    connect(&m_cursorHideTimer, &QTimer::timeout, this, [this] {
        if (isActive() && m_controller->fullscreen() && m_controller->playing()) {
            setState([](auto& c) { c.setCursorVisible(false); });
        }
    });
    m_progressTimer.setInterval(m_timing.progressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { startSave(); });
    m_osdTimer.setSingleShot(true);
    m_osdTimer.setInterval(m_timing.osd);
    connect(&m_osdTimer, &QTimer::timeout, this, [this] {
        if (isActive()) {
            setState([](auto& c) { c.setOsdText(std::nullopt); });
        }
    });
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(m_timing.waitIndicatorDelay);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        if (isActive() && (!m_controller->ready() || m_controller->buffering())) {
            m_waitShown = true;
            Q_EMIT uiChanged();
        }
    });
}

PlayerViewState::~PlayerViewState() {
    // The screen's QML may already be going: nothing is told any more.
    blockSignals(true);
    dispose();
}

// ---- media ----

void PlayerViewState::setMedia(CatalogItemModel item, CatalogSourceModel source,
                               bool startFullscreen) {
    m_item = std::move(item);
    m_source = std::move(source);
    m_startFullscreen = startFullscreen;
    Q_EMIT mediaChanged();
}

void PlayerViewState::setItemValue(const QVariant& value) {
    if (value.canConvert<CatalogItemModel>()) {
        m_item = value.value<CatalogItemModel>();
        Q_EMIT mediaChanged();
    } else if (value.isValid() && !value.isNull()) {
        qCWarning(lcPlayer) << "[CORVANE Player] item is not a catalogue title:"
                            << value.metaType().name();
    }
}

void PlayerViewState::setSourceValue(const QVariant& value) {
    if (value.canConvert<CatalogSourceModel>()) {
        m_source = value.value<CatalogSourceModel>();
        Q_EMIT mediaChanged();
    } else if (value.isValid() && !value.isNull()) {
        qCWarning(lcPlayer) << "[CORVANE Player] source is not a catalogue source:"
                            << value.metaType().name();
    }
}

void PlayerViewState::setStartFullscreen(bool on) {
    if (m_startFullscreen != on) {
        m_startFullscreen = on;
        Q_EMIT mediaChanged();
    }
}

void PlayerViewState::setVideoOutput(bool on) {
    if (m_started) {
        qCWarning(lcPlayer) << "[CORVANE Player] videoOutput is fixed once the screen started";
        return;
    }
    if (m_videoOutput != on) {
        m_videoOutput = on;
        Q_EMIT videoOutputChanged();
    }
}

void PlayerViewState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void PlayerViewState::setRouteItem(QQuickItem* item) {
    if (m_routeItem == item) {
        return;
    }
    m_routeItem = item;
    Q_EMIT navigatorChanged();
}

MpvEngine* PlayerViewState::engine() const {
    return m_engineHost.engine();
}

// ---- derived values ----

std::optional<QString> PlayerViewState::episodeCode() const {
    if (!m_source.seasonNumber || !m_source.episodeNumber) {
        return std::nullopt;
    }
    return QStringLiteral("S") + twoDigits(*m_source.seasonNumber) + QStringLiteral("E") +
           twoDigits(*m_source.episodeNumber);
}

QString PlayerViewState::displayTitle() const {
    const QString episodeTitle = m_source.episodeTitle.value_or(QString());
    if (m_item.contentType == QLatin1String("series")) {
        const std::optional<QString> code = episodeCode();
        const QString trimmed = episodeTitle.trimmed();
        if (code && !trimmed.isEmpty()) {
            return *code + QStringLiteral(" - ") + trimmed;
        }
        if (code) {
            return *code;
        }
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return episodeTitle.isEmpty() ? m_item.title : episodeTitle;
}

bool PlayerViewState::isLive() const {
    // Until a duration of a second or more is known a stream cannot be sought.
    return isLiveType(m_item) || m_controller->duration() < std::chrono::seconds(1);
}

int PlayerViewState::videoFit() const {
    return m_controller->aspectRatioMode() == PlayerAspectRatioMode::Cover ? MpvVideoItem::Cover
                                                                           : MpvVideoItem::Contain;
}

QString PlayerViewState::rendererName() const {
    MpvEngine* e = engine();
    return e ? e->rendererName() : QString();
}

QString PlayerViewState::format(qint64 ms) {
    return PlayerFormat::clock(ms);
}

// ---- state writes ----

void PlayerViewState::setState(const UiStep& step) {
    m_controller->update(step);
}

void PlayerViewState::updatePlayerUi(const UiStep& step) {
    if (!isActive()) {
        return;
    }
    setState(step);
}

// A wait starts when the screen starts and whenever buffering comes back; it ends once the
// screen is ready and not buffering. Its spinner shows only after the delay.
void PlayerViewState::followWait() {
    const bool waiting = isActive() && (!m_controller->ready() || m_controller->buffering());
    if (!waiting) {
        m_waitTimer.stop();
        m_waitShown = false;  // the rebuild that follows every change hides it
        return;
    }
    if (!m_waitShown && !m_waitTimer.isActive()) {
        m_waitTimer.start();
    }
}

void PlayerViewState::setPlaybackError(const QString& text) {
    m_playbackError = text;
    setState([](auto& c) { c.setBuffering(false); });
}

// ---- set-up ----

void PlayerViewState::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    markPlayerTiming("screen.start");
    Q_EMIT lifecycleChanged();
    followWait();
    m_desktop.followWindow();
    m_engineHost.create(m_videoOutput, m_engineOptions);
    if (MpvEngine* e = engine()) {
        // Queued: the preparation goes on after the engine has finished sending.
        connect(e, &MpvEngine::heldLoadGone, this, &PlayerViewState::releaseHeldPreparation,
                Qt::QueuedConnection);
    }
    (void)prepareWindowAndMedia();
    QPointer<PlayerViewState> self(this);
    m_desktop.initialize(
        [self]() -> QCoro::Task<void> { return self ? self->saveOnQuit() : done(); });
    waitForFirstFrame();
}

// The engine's events, passed on by the engine host from start to dispose.
void PlayerViewState::bindPlayerStreams() {
    PlayerEngineHost* host = &m_engineHost;
    connect(host, &PlayerEngineHost::playingChanged, this, [this](bool playing) {
        if (isActive()) {
            setState([playing](auto& c) { c.setPlaying(playing); });
        }
        if (!playing) {
            startSave();  // every pause, the end of the stream and a stop save once
        }
        m_desktop.keepAwake().setLocalPlaybackActive(playing);
    });
    connect(host, &PlayerEngineHost::bufferingChanged, this, [this](bool value) {
        if (isActive()) {
            setState([value](auto& c) { c.setBuffering(value); });
        }
    });
    connect(host, &PlayerEngineHost::errorOccurred, this, [this](const QString& text) {
        if (isActive()) {
            setPlaybackError(text);
        }
        // The engine's texts never carry the stream URL.
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] playback.error " + text;
    });
    connect(host, &PlayerEngineHost::positionChanged, this, [this](double sec) {
        if (!isActive() || m_controller->draggingSeek()) {
            return;
        }
        setState([sec](auto& c) { c.setPosition(fromSeconds(sec)); });
        afterPositionUpdate();
    });
    connect(host, &PlayerEngineHost::durationChanged, this, [this](double sec) {
        if (!isActive()) {
            return;
        }
        setState([sec](auto& c) { c.setDuration(fromSeconds(sec)); });
        (void)applyResumePosition();
    });
    connect(host, &PlayerEngineHost::volumeChanged, this, [this](double volume) {
        if (!isActive()) {
            return;
        }
        setState([volume](PlayerSessionController& c) {
            c.setVolume(volume);
            if (!c.muted() && volume > 0) {
                c.setVolumeBeforeMute(volume);
            }
        });
    });
}

void PlayerViewState::waitForFirstFrame() {
    auto hook = [this] {
        QQuickWindow* window = m_routeItem ? m_routeItem->window() : nullptr;
        if (!window || m_firstFrameConnection) {
            return;
        }
        disconnect(m_routeWindowConnection);
        // frameSwapped comes from the render thread; the step runs on the UI thread.
        m_firstFrameConnection = connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                disconnect(m_firstFrameConnection);
                afterFirstFrame();
            },
            Qt::QueuedConnection);
    };
    if (m_routeItem && !m_routeItem->window()) {
        m_routeWindowConnection = connect(m_routeItem, &QQuickItem::windowChanged, this, hook);
    }
    hook();
}

void PlayerViewState::afterFirstFrame() {
    m_firstFrameDrawn = true;
    releaseHeldPreparation();
    if (!isActive()) {
        return;
    }
    Q_EMIT focusRequested();
    scheduleControlsHide();
    scheduleCursorHide();
}

// ---- preparation and opening ----

QCoro::Task<void> PlayerViewState::prepareWindowAndMedia() {
    auto alive = guard(this);
    m_desktop.shell().resetPlaybackWindow();
    if (!isActive()) {
        co_return;
    }
    setState([](auto& c) {
        c.setFullscreen(false);
        c.setMaximized(false);
    });
    // The load goes out first, so libmpv opens the stream while the rest is prepared. What
    // the screen shows keeps its order: nothing but the wait until ready, then the controls.
    // The stored volume still reaches libmpv before any sound: libmpv takes its requests in
    // order, and the stream's audio starts only once it is open.
    co_await openMedia();
    if (!alive) {
        co_return;
    }
    // A load held for the video surface goes once the surface's render context exists, made
    // with the screen's first frame. That frame is drawn without the controls, so it comes
    // quickly: the rest waits for the load to go, or for that frame should the surface never
    // get ready.
    if (MpvEngine* e = engine(); e && e->hasPendingLoad() && !m_firstFrameDrawn) {
        m_preparationHeld = true;
        co_return;
    }
    co_await finishPreparation();
}

void PlayerViewState::releaseHeldPreparation() {
    if (std::exchange(m_preparationHeld, false) && !m_disposed) {
        (void)finishPreparation();
    }
}

QCoro::Task<void> PlayerViewState::finishPreparation() {
    auto alive = guard(this);
    co_await restoreVolumePreference();
    if (!alive) {
        co_return;
    }
    if (isActive()) {
        // From here the screen shows its controls and takes keys.
        markPlayerTiming("screen.ready");
        setState([](auto& c) { c.setReady(true); });
    }
    if (isActive() && m_startFullscreen && !m_controller->fullscreen()) {
        toggleFullscreen();
    }
}

QCoro::Task<void> PlayerViewState::restoreVolumePreference() {
    auto alive = guard(this);
    std::optional<PlayerVolumeState> stored;
    try {
        stored = co_await m_uiStateService->readPlayerVolume(SessaoService::instance().session());
    } catch (const std::exception& error) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] volume.read.error " << error.what();
    }
    if (!alive || !stored || m_disposed) {
        co_return;
    }
    const double volume = stored->muted ? 0.0 : std::clamp(stored->volume, 0.0, 100.0);
    // Plain writes: the screen rebuilds when ready is set right after.
    m_controller->setMuted(stored->muted || volume == 0.0);
    m_controller->setVolume(volume);
    m_controller->setVolumeBeforeMute(std::clamp(stored->volumeBeforeMute, 1.0, 100.0));
    if (MpvEngine* e = engine()) {
        markPlayerTiming("volume.set");
        co_await m_engineHost.awaitCall(e->setVolume(volume));
    }
}

QCoro::Task<void> PlayerViewState::openMedia() {
    auto alive = guard(this);
    if (m_disposed) {
        co_return;
    }
    if (isActive() && m_playbackError) {
        m_playbackError.reset();
        setState([](auto&) {});
    }
    MpvEngine* e = engine();
    // The stream URL goes to the engine as stored; it refuses anything but network streams.
    const bool opened = e && e->open(m_source.streamUrl);
    if (!opened) {
        const QString text =
            e ? e->errorText() : QStringLiteral("Nao foi possivel iniciar o reprodutor de video.");
        if (isActive()) {
            setPlaybackError(text);
        }
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] open.error " + text;
        co_return;
    }
    const qint64 stored = m_source.positionSeconds.value_or(0);
    if (!isLiveType(m_item) && stored > kResumeThresholdSeconds && !m_source.isWatched) {
        m_controller->setResumePosition(std::chrono::seconds(stored));
        if (isActive()) {
            setState([](auto&) {});
        }
        co_await applyResumePosition();
        if (!alive || m_disposed) {
            co_return;
        }
    }
    m_progressTimer.start();
}

QCoro::Task<void> PlayerViewState::applyResumePosition() {
    auto alive = guard(this);
    const std::optional<Ms> resume = m_controller->resumePosition();
    if (!resume || m_disposed || isLiveType(m_item)) {
        co_return;
    }
    const Ms duration = m_controller->duration();
    if (duration <= Ms(0)) {
        co_return;  // waits for the first duration
    }
    // Whichever of the open path and a duration event gets here first applies it.
    m_controller->setResumePosition(std::nullopt);
    if (*resume >= duration) {
        // A stored position at or past the end plays from the start.
        setState([](auto&) {});
        co_return;
    }
    MpvEngine* e = engine();
    if (!e) {
        co_return;
    }
    co_await m_engineHost.awaitCall(e->seek(toSeconds(*resume)));
    if (!alive) {
        co_return;
    }
    if (isActive()) {
        setState([target = *resume](auto& c) { c.setPosition(target); });
    }
}

// ---- shared operations ----

void PlayerViewState::showControls() {
    if (!isActive()) {
        return;
    }
    updatePlayerUi([](auto& c) {
        c.setControlsVisible(true);
        c.setCursorVisible(true);
    });
    scheduleControlsHide();
    scheduleCursorHide();
}

void PlayerViewState::scheduleControlsHide() {
    m_controlsHideTimer.stop();
    if (m_disposed) {
        return;
    }
    if (m_controller->panel() == PlayerPanel::None && !m_controller->draggingSeek()) {
        m_controlsHideTimer.start();
    }
}

void PlayerViewState::scheduleCursorHide() {
    m_cursorHideTimer.stop();
    if (!m_disposed) {
        m_cursorHideTimer.start();
    }
}

void PlayerViewState::showOsd(const QString& text, const QString& icon) {
    if (!isActive()) {
        return;
    }
    m_osdTimer.stop();
    updatePlayerUi([&](auto& c) {
        c.setOsdText(text);
        c.setOsdIcon(icon);
        c.setControlsVisible(true);
    });
    m_osdTimer.start();
}

void PlayerViewState::toggleFullscreen() {
    if (!isActive()) {
        return;
    }
    m_desktop.shell().toggleFullscreen(m_controller->fullscreen());
    updatePlayerUi([](auto& c) { c.setFullscreen(!c.fullscreen()); });
    showOsd(m_controller->fullscreen() ? QStringLiteral("Fullscreen") : QStringLiteral("Janela"),
            QStringLiteral("fullscreen"));
}

void PlayerViewState::toggleMaximize() {
    if (!isActive()) {
        return;
    }
    const bool maximized = m_desktop.shell().toggleMaximize();
    updatePlayerUi([maximized](auto& c) { c.setMaximized(maximized); });
    showOsd(maximized ? QStringLiteral("Maximizado") : QStringLiteral("Janela restaurada"),
            QStringLiteral("crop_square"));
}

bool PlayerViewState::handleEscape() {
    // Before the screen is ready no key does anything; it still keeps the navigator from
    // popping the route past the closing path.
    if (!isActive() || !m_controller->ready()) {
        return true;
    }
    if (m_controller->fullscreen()) {
        m_desktop.shell().exitFullscreen();
        updatePlayerUi([](auto& c) { c.setFullscreen(false); });
    }
    closePlayer();
    return true;
}

void PlayerViewState::onWindowMaximize() {
    updatePlayerUi([](auto& c) { c.setMaximized(true); });
}

void PlayerViewState::onWindowUnmaximize() {
    updatePlayerUi([](auto& c) { c.setMaximized(false); });
}

void PlayerViewState::onWindowFocus() {
    if (!m_disposed) {
        Q_EMIT focusRequested();
    }
}

// ---- progress ----

QCoro::Task<std::optional<PlaybackProgressModel>> PlayerViewState::saveProgress() {
    return m_progress->saveProgress();
}

void PlayerViewState::afterPositionUpdate() {
    m_progress->afterPosition();
}

void PlayerViewState::startSave() {
    (void)saveProgress();
}

QCoro::Task<void> PlayerViewState::saveOnQuit() {
    co_await saveProgress();
}

// ---- closing ----

void PlayerViewState::closePlayer() {
    (void)close();
}

QCoro::Task<void> PlayerViewState::close() {
    // One close per screen: a second request (two quick Escapes, Escape and a button) would
    // otherwise pop the screen beneath.
    if (m_closing || m_disposed || !m_started) {
        co_return;
    }
    m_closing = true;
    Q_EMIT lifecycleChanged();
    auto alive = guard(this);
    // A pending keyboard seek lands first, so the saved position is the one asked for.
    if (m_input->seekPending()) {
        co_await m_input->commitKeyboardSeek();
        if (!alive || !isActive()) {
            co_return;
        }
    }
    if (const std::optional<CastDeviceModel> device = m_controller->activeCastDevice()) {
        // The receiver's position is the one to keep; the save and the disconnect run on
        // while the screen goes.
        co_await m_cast->captureLatestCastPosition(*device);
        if (!alive || !isActive()) {
            co_return;
        }
        startSave();
        (void)m_cast->disconnectCast();
        finishClose(PlayerResult());
        co_return;
    }
    const std::optional<PlaybackProgressModel> progress = co_await saveProgress();
    if (!alive || !isActive()) {
        co_return;
    }
    finishClose(PlayerResult(progress));
}

void PlayerViewState::finishClose(const PlayerResult& result) {
    const QVariant value = QVariant::fromValue(result);
    QPointer<PlayerViewState> self(this);
    Q_EMIT closed(value);
    if (!self || !m_navigator || !m_routeItem) {
        return;
    }
    // Only this screen's own route is popped, never whatever lies on top of or beneath it.
    if (m_navigator->currentItem() != m_routeItem) {
        qCWarning(lcPlayer) << "[CORVANE Player] close: the player is not the top route";
        return;
    }
    m_navigator->pop(value);
}

// ---- dispose ----

void PlayerViewState::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    Q_EMIT lifecycleChanged();
    if (!m_started) {
        m_cast->cancelTimers();
        m_castService->dispose();
        m_engineHost.release();
        return;
    }
    m_desktop.releaseWindow();
    disconnect(m_firstFrameConnection);
    disconnect(m_routeWindowConnection);
    m_controlsHideTimer.stop();
    m_cursorHideTimer.stop();
    m_progressTimer.stop();
    m_osdTimer.stop();
    m_waitTimer.stop();
    m_input->dispose();
    m_cast->cancelTimers();
    m_cast->cancelStatusSubscription();
    m_engineHost.unsubscribe();
    (void)m_uiStateService->flushPending();
    startSave();  // one last save, with what the state holds now
    m_desktop.release();
    m_castService->dispose();
    m_engineHost.release();
}

}  // namespace corvane
