/*
 * Connects the input actions to the player screen's state: questions and screen changes are passed
 * straight on to it. Playback commands go through its engine host, which keeps the engine alive
 * until the call is answered and gives false when the engine is gone or refuses. Times are
 * milliseconds on the actions' side and seconds on the engine's, and the conversion is made here.
 */
#include "view/player/player_input_host.h"

#include <cmath>

#include "utils/log.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"
#include "view/shell/navigator.h"

namespace corvane {

QObject* PlayerViewStateHost::hostObject() {
    return &m_state;
}
// The pointer is not checked, so the state must have its controller whenever an action asks for
// it.
PlayerSessionController& PlayerViewStateHost::ui() {
    return *m_state.controller();
}
bool PlayerViewStateHost::isActive() const {
    return m_state.isActive();
}
bool PlayerViewStateHost::isLive() const {
    return m_state.isLive();
}
const CatalogItemModel& PlayerViewStateHost::item() const {
    return m_state.item();
}
const CatalogSourceModel& PlayerViewStateHost::source() const {
    return m_state.source();
}
QString PlayerViewStateHost::displayTitle() const {
    return m_state.displayTitle();
}
void PlayerViewStateHost::updatePlayerUi(const UiStep& step) {
    m_state.updatePlayerUi(step);
}
void PlayerViewStateHost::showOsd(const QString& text, const QString& icon) {
    m_state.showOsd(text, icon);
}
void PlayerViewStateHost::scheduleControlsHide() {
    m_state.scheduleControlsHide();
}

QCoro::Task<bool> PlayerViewStateHost::enginePlay() {
    return m_state.engineHost().callEngine([](MpvEngine& e) { return e.play(); });
}
QCoro::Task<bool> PlayerViewStateHost::enginePause() {
    return m_state.engineHost().callEngine([](MpvEngine& e) { return e.pause(); });
}
// Converted before the call and captured by value, so the lambda holds no reference to this frame:
// 1,500 ms is sent as 1.5.
QCoro::Task<bool> PlayerViewStateHost::engineSeek(Ms target) {
    const double seconds = static_cast<double>(target.count()) / 1000.0;
    return m_state.engineHost().callEngine([seconds](MpvEngine& e) { return e.seek(seconds); });
}
QCoro::Task<bool> PlayerViewStateHost::engineSetSpeed(double speed) {
    return m_state.engineHost().callEngine([speed](MpvEngine& e) { return e.setSpeed(speed); });
}
QCoro::Task<bool> PlayerViewStateHost::engineSetVolume(double volume) {
    return m_state.engineHost().callEngine([volume](MpvEngine& e) { return e.setVolume(volume); });
}

PlayerActionHost::Ms PlayerViewStateHost::engineDuration() const {
    const MpvEngine* e = m_state.engine();
    const double seconds = e ? e->duration() : 0.0;
    // No engine, a length not yet known, NaN and infinity all come out as zero, so callers have
    // one value to test for. 12.3456 s becomes 12,346 ms.
    return std::isfinite(seconds) && seconds > 0 ? Ms(std::llround(seconds * 1000.0)) : Ms(0);
}

void PlayerViewStateHost::setCastKeepAwake(bool active) {
    m_state.desktop().keepAwake().setCastActive(active);
}

void PlayerViewStateHost::toggleFullscreen() {
    m_state.toggleFullscreen();
}
void PlayerViewStateHost::toggleMaximize() {
    m_state.toggleMaximize();
}
void PlayerViewStateHost::handleEscape() {
    m_state.handleEscape();
}
// Hands on the state's own task instead of awaiting it, so no code of this object runs after the
// close.
QCoro::Task<void> PlayerViewStateHost::closePlayer() {
    return m_state.close();
}

void PlayerViewStateHost::replaceWithEpisode(const CatalogItemModel& item,
                                             const CatalogSourceModel& source) {
    // Either can be null, in which case the episode is not opened and only a warning is logged.
    Navigator* navigator = m_state.navigator();
    QQuickItem* route = m_state.routeItem();
    // Only this screen's own route is replaced, never one opened on top of it meanwhile.
    if (!navigator || !route || navigator->currentItem() != route) {
        qCWarning(lcPlayer) << "[CORVANE Player] next episode: the player is not the top route";
        return;
    }
    // The route is replaced rather than pushed, so the finished episode's screen does not stay
    // beneath the new one.
    navigator->replace(QString::fromLatin1(kPlayerViewComponent),
                       playerRouteProperties(item, source, true));
}

PlayerUiStateService& PlayerViewStateHost::uiStateService() {
    return m_state.uiStateService();
}

}  // namespace corvane
