/*
 * Runs a cast as a set of coroutines over the host's controller and the cast service. Opening the
 * panel or asking directly leads to scanCast, whose list startCastNow searches by id. startCast
 * then pauses the local engine, binds the status stream and starts the watchdog and probe timers;
 * disconnectCast or one of the two endCastLost methods undoes that. The screen or the cast can
 * change during an await, so conditions are checked again after it, for watchdog answers and
 * readings against m_castGeneration too. After cancelTimers, m_disposed turns away new scans,
 * starts and disconnects.
 */
#include "view/player/player_cast_actions.h"

#include <exception>
#include <utility>

#include <QCoroTimer>

#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

namespace {

const QString kCastIcon = QStringLiteral("cast");
const QString kCastConnectedIcon = QStringLiteral("cast_connected");
const QString kErrorIcon = QStringLiteral("error_outline");

// Passed whole to updatePlayerUi, so the four fields empty in one update. The list of receivers
// found is left alone and can be picked from again.
void clearCast(PlayerSessionController& c) {
    c.setActiveCastDevice(std::nullopt);
    c.setCastDiagnostic(std::nullopt);
    c.setConnectingCastDeviceId(std::nullopt);
    c.setDisconnectingCastDeviceId(std::nullopt);
}

// An empty URL counts as a missing one: a poster of "" with a backdrop set gives the backdrop, and
// two empty ones give nullopt.
std::optional<QString> posterOf(const CatalogItemModel& item) {
    if (item.posterUrl && !item.posterUrl->isEmpty()) {
        return item.posterUrl;
    }
    if (item.backdropUrl && !item.backdropUrl->isEmpty()) {
        return item.backdropUrl;
    }
    return std::nullopt;
}

}  // namespace

PlayerCastOsd PlayerCastOsd::noDevices() {
    return {QStringLiteral("Nenhum dispositivo encontrado"), kCastConnectedIcon};
}
PlayerCastOsd PlayerCastOsd::casting(const QString& name) {
    return {QStringLiteral("Transmitindo em ") + name, kCastConnectedIcon};
}
PlayerCastOsd PlayerCastOsd::failed(const QString& failure) {
    return {QStringLiteral("Falha no cast: ") + failure, kErrorIcon};
}
PlayerCastOsd PlayerCastOsd::lost() {
    return {QStringLiteral("Cast desconectado na TV"), kCastIcon};
}
PlayerCastOsd PlayerCastOsd::disconnected() {
    return {QStringLiteral("Cast desconectado"), kCastIcon};
}

PlayerCastActions::PlayerCastActions(PlayerActionHost& host, PlayerCastServiceInterface& service,
                                     Timing timing, QObject* parent)
    : QObject(parent), m_host(host), m_service(service), m_timing(timing) {
    // The timers only get their periods here; startCast sets them going. Both repeat until
    // stopped, and the tasks they start take the device by value, so a stop that resets the
    // optional does not disturb a task still awaiting.
    m_castWatchdogTimer.setInterval(m_timing.watchdog);
    connect(&m_castWatchdogTimer, &QTimer::timeout, this, [this] {
        if (m_watchdogDevice) {
            (void)watchdogTick(*m_watchdogDevice);
        }
    });
    m_castDiagnosticTimer.setInterval(m_timing.diagnostic);
    connect(&m_castDiagnosticTimer, &QTimer::timeout, this, [this] {
        if (m_probeDevice) {
            (void)refreshCastDiagnostic(*m_probeDevice);
        }
    });
}

PlayerCastActions::~PlayerCastActions() = default;

// The id alone cannot tell two casts on one receiver apart. A reading asked for under generation 1
// may return after a disconnect (2) and a new start (3) on the same device: the id matches, but 1
// is not 3, so the answer is refused.
bool PlayerCastActions::isStillCasting(const QString& deviceId, std::uint64_t cast) const {
    return m_host.isActive() && cast == m_castGeneration &&
           m_host.ui().isActiveCastDevice(deviceId);
}

bool PlayerCastActions::castBusy() const {
    const PlayerSessionController& ui = m_host.ui();
    return ui.connectingCastDeviceId().has_value() || ui.disconnectingCastDeviceId().has_value();
}

void PlayerCastActions::showOsd(const PlayerCastOsd& message) {
    m_host.showOsd(message.text, message.icon);
}

// ---- panel and scan ----

QCoro::Task<void> PlayerCastActions::openCastPanel() {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    if (m_host.ui().panel() != PlayerPanel::Cast) {
        m_host.updatePlayerUi([](PlayerSessionController& c) {
            c.setPanel(PlayerPanel::Cast);
            c.setControlsVisible(true);
        });
        // A hide already scheduled would take the controls away under the open panel.
        m_host.scheduleControlsHide();
    }
    if (m_host.ui().activeCastDevice()) {
        co_return;  // the panel shows the receiver cast to; no scan
    }
    auto alive = guard(this);
    // scanCast pauses again by itself, so with the default timing a panel opening reaches
    // discoverDevices after 180 + 180 = 360 ms. Closing or switching the panel during this first
    // pause cancels the scan.
    co_await QCoro::sleepFor(m_timing.scanDelay);
    if (!alive || !m_host.isActive() || m_host.ui().panel() != PlayerPanel::Cast) {
        co_return;
    }
    co_await scanCast();
}

QCoro::Task<void> PlayerCastActions::scanCast() {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    if (m_host.ui().castScanning() || m_host.ui().activeCastDevice()) {
        co_return;
    }
    // The scanning mark is set before the pause, so a second call made while this one waits
    // returns at the check above. A scan asked for from elsewhere also opens the cast panel.
    m_host.updatePlayerUi([](PlayerSessionController& c) {
        c.setCastScanning(true);
        c.setPanel(PlayerPanel::Cast);
        c.setControlsVisible(true);
    });
    m_host.scheduleControlsHide();
    auto alive = guard(this);
    co_await QCoro::sleepFor(m_timing.scanDelay);
    if (!alive || !m_host.isActive()) {
        co_return;
    }
    QList<CastDeviceModel> devices;
    try {
        devices = co_await m_service.discoverDevices();
    } catch (const std::exception& error) {
        // A scan never blocks the next one: a failed one found nothing.
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.scan.error " << error.what();
    }
    if (!alive || !m_host.isActive()) {
        co_return;
    }
    // Taken before the list is moved into the closure below; afterwards devices could no longer
    // tell whether something was found.
    const bool none = devices.isEmpty();
    m_host.updatePlayerUi([devices = std::move(devices)](PlayerSessionController& c) {
        c.setCastDevices(devices);
        c.setCastScanning(false);
    });
    if (none) {
        showOsd(PlayerCastOsd::noDevices());
    }
}

// ---- starting ----

void PlayerCastActions::startCastNow(const QString& deviceId) {
    for (const CastDeviceModel& device : m_host.ui().castDevices()) {
        // The task gets its own copy of the device, so a later scan that replaces the list cannot
        // change the receiver being started.
        if (device.id == deviceId) {
            (void)startCast(device);
            return;
        }
    }
    qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.start: no receiver with id " + deviceId;
}

QCoro::Task<void> PlayerCastActions::startCast(CastDeviceModel device) {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    // One connection or disconnection at a time; the receiver cast to is not started again.
    if (castBusy() || m_host.ui().isActiveCastDevice(device.id)) {
        co_return;
    }
    // Set before the first await: from here castBusy turns away another start or a disconnect, and
    // watchdog ticks return without counting, until this mark is cleared.
    m_host.updatePlayerUi(
        [id = device.id](PlayerSessionController& c) { c.setConnectingCastDeviceId(id); });
    // Stream, title, position and poster are read before the service is awaited, so the receiver
    // starts from where the player stood when the cast was asked for.
    const QString streamUrl = m_host.source().streamUrl;
    const QString title = m_host.displayTitle();
    const Ms position = m_host.ui().position();
    const std::optional<QString> poster = posterOf(m_host.item());
    auto alive = guard(this);
    try {
        co_await m_service.startCast(device, streamUrl, title, poster, position);
        if (!alive || !m_host.isActive()) {
            co_return;  // the screen's dispose ends the service and its keep-awake hold
        }
        m_host.setCastKeepAwake(true);
        // The engine pauses only once the service has accepted the cast; if startCast on the
        // service throws, local playback was never interrupted.
        co_await m_host.enginePause();
        if (!alive || !m_host.isActive()) {
            co_return;
        }
        // These replace the following of a cast that was active before.
        bindCastState(device);
        startCastWatchdog(device);
        startCastDiagnosticProbe(device);
        // No await lies between the timers' start and this step, so no tick can run in between and
        // note the old number. Answers still awaited for an earlier cast carry that old number and
        // are dropped by isStillCasting.
        ++m_castGeneration;
        m_host.updatePlayerUi([device](PlayerSessionController& c) {
            c.setActiveCastDevice(device);
            c.setConnectingCastDeviceId(std::nullopt);
        });
        showOsd(PlayerCastOsd::casting(device.name));
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        const QString text = QString::fromUtf8(error.what());
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.start.error " + text;
        m_host.setCastKeepAwake(false);
        if (m_host.isActive()) {
            m_host.updatePlayerUi(
                [](PlayerSessionController& c) { c.setConnectingCastDeviceId(std::nullopt); });
        }
        showOsd(PlayerCastOsd::failed(text));
    }
}

// ---- following the session ----

void PlayerCastActions::bindCastState(const CastDeviceModel& device) {
    // The old stream goes before the new one is asked for, and its connection with it. If the
    // service offers no stream, the cast goes on without a subscription and the watchdog alone
    // notices a lost session.
    m_castStateSubscription.reset();
    std::unique_ptr<CastSessionStatusStream> stream = m_service.activeSessionStatusStream();
    if (!stream) {
        return;
    }
    connect(stream.get(), &CastSessionStatusStream::status, this,
            [this, id = device.id](CastSessionStatus status) {
                // Only the disconnected status matters here. The id check drops one that arrives
                // after this cast has already been cleared or replaced.
                if (status != CastSessionStatus::disconnected || !m_host.isActive() ||
                    !m_host.ui().isActiveCastDevice(id)) {
                    return;
                }
                // A start drops the old session and a disconnect its own: both end the cast
                // on their own road.
                if (castBusy()) {
                    return;
                }
                endCastLostFromStatus();
            });
    m_castStateSubscription = std::move(stream);
}

// Runs inside the status stream's own signal, so the subscription is left in place: resetting it
// would destroy the sender while it is still emitting. Later signals from it fail the
// active-device check, and the next bindCastState or disposal removes it.
void PlayerCastActions::endCastLostFromStatus() {
    ++m_castGeneration;
    m_host.updatePlayerUi(clearCast);
    restoreLocalDuration();
    stopCastWatchdog();
    stopCastDiagnosticProbe(true);
    m_host.setCastKeepAwake(false);
    showOsd(PlayerCastOsd::lost());
}

// Reached from a watchdog answer and not from the stream's signal, so the subscription can be
// dropped here. It goes before the fields are cleared, which leaves no status handler to report
// the same loss again.
void PlayerCastActions::endCastLostFromWatchdog() {
    ++m_castGeneration;
    m_castStateSubscription.reset();
    stopCastWatchdog();
    stopCastDiagnosticProbe(true);
    m_host.updatePlayerUi(clearCast);
    restoreLocalDuration();
    m_host.setCastKeepAwake(false);
    showOsd(PlayerCastOsd::lost());
}

void PlayerCastActions::startCastWatchdog(const CastDeviceModel& device) {
    // Stopping first sets the miss count back to 0, so a new cast does not inherit a miss from the
    // one before.
    stopCastWatchdog();
    if (m_disposed) {
        return;
    }
    m_watchdogDevice = device;
    m_castWatchdogTimer.start();
}

void PlayerCastActions::stopCastWatchdog() {
    m_castWatchdogTimer.stop();
    m_watchdogDevice.reset();
    // Nothing on screen shows the count: no rebuild.
    m_host.ui().setCastWatchdogFailures(0);
}

QCoro::Task<void> PlayerCastActions::watchdogTick(CastDeviceModel device) {
    // While a start or a disconnect is under way the session is being replaced or ended:
    // a miss then says nothing about this cast.
    if (!m_host.isActive() || !m_host.ui().isActiveCastDevice(device.id) || castBusy()) {
        co_return;
    }
    const std::uint64_t cast = m_castGeneration;
    auto alive = guard(this);
    // Stays false when the service throws, so an error counts as a miss just like a plain "no".
    bool answering = false;
    try {
        answering = co_await m_service.isActiveSessionAlive(device);
    } catch (const std::exception& error) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.watchdog.error " << error.what();
    }
    if (!alive || !isStillCasting(device.id, cast) || castBusy()) {
        co_return;
    }
    PlayerSessionController& ui = m_host.ui();
    if (answering) {
        ui.setCastWatchdogFailures(0);
        co_return;
    }
    ui.setCastWatchdogFailures(ui.castWatchdogFailures() + 1);
    // Misses must come in a row, as one answer sets the count back to 0. With the default 6000 ms
    // period and kWatchdogMisses at 2, a receiver silent from the start is given up at the second
    // tick, about 12 s in, plus the time its checks take.
    if (ui.castWatchdogFailures() >= kWatchdogMisses) {
        endCastLostFromWatchdog();
    }
}

// ---- readings ----

void PlayerCastActions::startCastDiagnosticProbe(const CastDeviceModel& device) {
    stopCastDiagnosticProbe(false);
    if (m_disposed) {
        return;
    }
    m_probeDevice = device;
    // The timer does not fire at once: the first reading is asked for one whole period after the
    // start, 15 s by default.
    m_castDiagnosticTimer.start();
}

void PlayerCastActions::stopCastDiagnosticProbe(bool clearState) {
    m_castDiagnosticTimer.stop();
    m_probeDevice.reset();
    if (clearState && m_host.isActive()) {
        m_host.updatePlayerUi(
            [](PlayerSessionController& c) { c.setCastDiagnostic(std::nullopt); });
    }
}

QCoro::Task<void> PlayerCastActions::refreshCastDiagnostic(CastDeviceModel device) {
    // While another receiver is being connected the library's session may already be the
    // new one: its reading is not this cast's.
    if (!m_host.isActive() || !m_host.ui().isActiveCastDevice(device.id) ||
        m_host.ui().connectingCastDeviceId()) {
        co_return;
    }
    co_await readAndApply(std::move(device), true);
}

// Passes false, so the reading is applied even while another receiver is being connected. It does
// not look at m_disposed and so still works after cancelTimers, as long as the host is active; a
// service error ends in readAndApply's catch.
QCoro::Task<void> PlayerCastActions::captureLatestCastPosition(CastDeviceModel device) {
    if (!m_host.isActive() || !m_host.ui().isActiveCastDevice(device.id)) {
        co_return;
    }
    co_await readAndApply(std::move(device), false);
}

QCoro::Task<void> PlayerCastActions::readAndApply(CastDeviceModel device, bool notWhileStarting) {
    // Both numbers are taken before the await: the generation ties the answer to this cast, the
    // order to its place among the requests.
    const std::uint64_t cast = m_castGeneration;
    const std::uint64_t order = ++m_readingsStarted;
    auto alive = guard(this);
    CastPlaybackDiagnostic reading;
    try {
        reading = co_await m_service.activePlaybackDiagnostic(device);
    } catch (const std::exception& error) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.reading.error " << error.what();
        // A failed reading leaves the last values shown and does not advance m_lastReadingApplied,
        // so an earlier request still under way may yet be applied.
        co_return;
    }
    if (!alive || !isStillCasting(device.id, cast)) {
        co_return;
    }
    // Looked at again because a connection may have begun during the await, after
    // refreshCastDiagnostic made its own check.
    if (notWhileStarting && m_host.ui().connectingCastDeviceId()) {
        co_return;
    }
    // A DLNA reading can outlast the probe's period: an answer to an earlier request would
    // move the timeline back.
    if (order < m_lastReadingApplied) {
        co_return;
    }
    m_lastReadingApplied = order;
    applyCastDiagnostic(reading);
}

void PlayerCastActions::applyCastDiagnostic(const CastPlaybackDiagnostic& reading) {
    // The timeline follows the receiver; the local engine is not sought.
    m_host.updatePlayerUi([reading](PlayerSessionController& c) {
        c.setCastDiagnostic(reading);
        // A value the receiver did not report leaves the player's own untouched: a reading with a
        // position of 90 s and no duration moves the position and keeps the length.
        if (reading.position) {
            c.setPosition(*reading.position);
        }
        if (reading.duration) {
            c.setDuration(*reading.duration);
        }
    });
}

void PlayerCastActions::restoreLocalDuration() {
    // The engine reports its length once, on change: without this the receiver's length
    // would stay, and the local end (its prompts and close) would never come.
    const Ms local = m_host.engineDuration();
    m_host.updatePlayerUi([local](PlayerSessionController& c) { c.setDuration(local); });
}

// ---- the user's disconnect ----

QCoro::Task<void> PlayerCastActions::disconnectCast() {
    if (m_disposed || !m_host.isActive()) {
        co_return;
    }
    const std::optional<CastDeviceModel>& active = m_host.ui().activeCastDevice();
    if (castBusy() || !active) {
        co_return;
    }
    // This mark makes castBusy true during the await, so a disconnected status caused by this very
    // call is ignored by the stream's handler, and the ending below runs once, with the user's
    // message and not the one for a lost cast.
    m_host.updatePlayerUi(
        [id = active->id](PlayerSessionController& c) { c.setDisconnectingCastDeviceId(id); });
    auto alive = guard(this);
    try {
        co_await m_service.disconnect();
    } catch (const std::exception& error) {
        // The session is dropped either way: the cast ends here as well.
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] cast.disconnect.error " << error.what();
    }
    if (!alive || !m_host.isActive()) {
        co_return;  // the screen's dispose releases the keep-awake holds
    }
    ++m_castGeneration;
    m_castStateSubscription.reset();
    stopCastWatchdog();
    stopCastDiagnosticProbe(true);
    m_host.setCastKeepAwake(false);
    m_host.updatePlayerUi(clearCast);
    restoreLocalDuration();
    showOsd(PlayerCastOsd::disconnected());
}

// ---- the screen's dispose ----

void PlayerCastActions::cancelTimers() {
    // Never set back, so the watchdog and probe cannot be started again. Unlike the stop methods,
    // this leaves the controller's fields alone; a tick already awaiting is not cancelled and ends
    // through its own checks.
    m_disposed = true;
    m_castWatchdogTimer.stop();
    m_castDiagnosticTimer.stop();
    m_watchdogDevice.reset();
    m_probeDevice.reset();
}

void PlayerCastActions::cancelStatusSubscription() {
    m_castStateSubscription.reset();
}

}  // namespace corvane
