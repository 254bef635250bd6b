#pragma once
// What the player's action sets (input, progress, next episode, ending, cast) need of the player
// screen's state. PlayerViewState provides it; tests give a scripted stand-in with its own
// clock and engine.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include <QCoroTask>

#include "controller/player_session_controller.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"

namespace corvane {

class PlayerUiStateService;

class PlayerActionHost {
public:
    using Ms = std::chrono::milliseconds;
    using UiStep = std::function<void(PlayerSessionController&)>;

    virtual ~PlayerActionHost() = default;

    // The screen's QObject: late steps guard on it.
    virtual QObject* hostObject() = 0;
    virtual PlayerSessionController& ui() = 0;
    // Mounted and not disposed.
    virtual bool isActive() const = 0;
    virtual bool isLive() const = 0;
    virtual const CatalogItemModel& item() const = 0;
    virtual const CatalogSourceModel& source() const = 0;
    virtual QString displayTitle() const = 0;

    virtual void updatePlayerUi(const UiStep& step) = 0;
    virtual void showOsd(const QString& text, const QString& icon) = 0;
    virtual void scheduleControlsHide() = 0;

    // Engine calls; each completes with false when the engine refused or is gone.
    virtual QCoro::Task<bool> enginePlay() = 0;
    virtual QCoro::Task<bool> enginePause() = 0;
    virtual QCoro::Task<bool> engineSeek(Ms target) = 0;
    virtual QCoro::Task<bool> engineSetSpeed(double speed) = 0;
    virtual QCoro::Task<bool> engineSetVolume(double volume) = 0;
    // The length of the stream as the local engine last reported it; zero while unknown.
    virtual Ms engineDuration() const = 0;

    // The screen's keep-awake hold for a receiver playing (beside local playback's).
    virtual void setCastKeepAwake(bool active) = 0;

    virtual void toggleFullscreen() = 0;
    virtual void toggleMaximize() = 0;
    virtual void handleEscape() = 0;
    // Closes through the screen's one closing path (save, then pop with its result).
    virtual QCoro::Task<void> closePlayer() = 0;
    // Replaces the screen's route by the player of another episode, in full screen; the
    // replaced route completes with the empty result.
    virtual void replaceWithEpisode(const CatalogItemModel& item,
                                    const CatalogSourceModel& source) = 0;
    virtual PlayerUiStateService& uiStateService() = 0;
};

}  // namespace corvane

namespace corvane {

class PlayerViewState;

// The player screen's state seen through PlayerActionHost.
class PlayerViewStateHost final : public PlayerActionHost {
public:
    explicit PlayerViewStateHost(PlayerViewState& state) : m_state(state) {}

    QObject* hostObject() override;
    PlayerSessionController& ui() override;
    bool isActive() const override;
    bool isLive() const override;
    const CatalogItemModel& item() const override;
    const CatalogSourceModel& source() const override;
    QString displayTitle() const override;
    void updatePlayerUi(const UiStep& step) override;
    void showOsd(const QString& text, const QString& icon) override;
    void scheduleControlsHide() override;
    QCoro::Task<bool> enginePlay() override;
    QCoro::Task<bool> enginePause() override;
    QCoro::Task<bool> engineSeek(Ms target) override;
    QCoro::Task<bool> engineSetSpeed(double speed) override;
    QCoro::Task<bool> engineSetVolume(double volume) override;
    Ms engineDuration() const override;
    void setCastKeepAwake(bool active) override;
    void toggleFullscreen() override;
    void toggleMaximize() override;
    void handleEscape() override;
    QCoro::Task<void> closePlayer() override;
    void replaceWithEpisode(const CatalogItemModel& item,
                            const CatalogSourceModel& source) override;
    PlayerUiStateService& uiStateService() override;

private:
    PlayerViewState& m_state;
};

}  // namespace corvane
