#pragma once
// A scripted player screen for the action sets: its own controller, an engine that answers
// at once (or refuses) and moves the controller as the real engine's events would, and a
// record of every message, seek, close and replacement.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include <QCoroSignal>
#include <QCoroTask>

#include "controller/player_session_controller.h"
#include "model/playback_progress_model.h"
#include "service/gateway/player_ui_state_service.h"
#include "view/player/player_input_host.h"
#include "view/player/player_progress_actions.h"

namespace corvane::test {

class FakePlayerHost final : public PlayerActionHost {
public:
    using Ms = std::chrono::milliseconds;

    QObject object;
    PlayerSessionController controller;
    PlayerUiStateService uiState{PlayerUiStateTiming{std::chrono::milliseconds(5)}};
    CatalogItemModel currentItem;
    CatalogSourceModel currentSource;
    bool active = true;
    bool engineAccepts = true;

    QList<QPair<QString, QString>> osd;  // text, icon
    QList<Ms> seeks;
    QList<double> volumes;
    QList<double> speeds;
    int plays = 0;
    int pauses = 0;
    // Every value the cast keep-awake flag was given, in order.
    QList<bool> castKeepAwake;
    // When set, a pause waits until releasePause(); onPause runs as each pause begins.
    bool holdPause = false;
    QTimer pauseGate;
    std::function<void()> onPause;
    int fullscreenToggles = 0;
    int maximizeToggles = 0;
    int escapes = 0;
    int controlsHideSchedules = 0;
    int closes = 0;
    std::optional<PlaybackProgressModel> closedWith;
    QList<QPair<CatalogItemModel, CatalogSourceModel>> replacements;
    PlayerProgressActions* progress = nullptr;  // the closing save, when set

    FakePlayerHost() {
        controller.update([](PlayerSessionController& c) { c.setReady(true); });
        pauseGate.setSingleShot(true);
        pauseGate.setInterval(0);
    }

    void releasePause() { pauseGate.start(); }
    bool castKeptAwake() const { return !castKeepAwake.isEmpty() && castKeepAwake.last(); }

    QString lastOsd() const { return osd.isEmpty() ? QString() : osd.last().first; }
    QString lastIcon() const { return osd.isEmpty() ? QString() : osd.last().second; }

    // A position event as the screen handles it: dropped while a seek preview shows.
    void positionEvent(Ms position) {
        if (!active || controller.draggingSeek()) {
            return;
        }
        controller.update([position](PlayerSessionController& c) { c.setPosition(position); });
        if (progress) {
            progress->afterPosition();
        }
    }
    // A duration event of the engine: the engine keeps the length it reported.
    void setDuration(Ms duration) {
        engineLength = duration;
        controller.update([duration](PlayerSessionController& c) { c.setDuration(duration); });
    }
    Ms engineLength{0};

    QObject* hostObject() override { return &object; }
    PlayerSessionController& ui() override { return controller; }
    bool isActive() const override { return active; }
    bool isLive() const override {
        return currentItem.contentType == QLatin1String("live") ||
               controller.duration() < std::chrono::seconds(1);
    }
    const CatalogItemModel& item() const override { return currentItem; }
    const CatalogSourceModel& source() const override { return currentSource; }
    QString displayTitle() const override { return currentItem.title; }
    void updatePlayerUi(const UiStep& step) override {
        if (active) {
            controller.update(step);
        }
    }
    void showOsd(const QString& text, const QString& icon) override {
        if (!active) {
            return;
        }
        osd.append({text, icon});
        controller.update([&](PlayerSessionController& c) {
            c.setOsdText(text);
            c.setOsdIcon(icon);
            c.setControlsVisible(true);
        });
    }
    void scheduleControlsHide() override { ++controlsHideSchedules; }

    QCoro::Task<bool> enginePlay() override {
        ++plays;
        if (engineAccepts) {
            controller.update([](PlayerSessionController& c) { c.setPlaying(true); });
        }
        co_return engineAccepts;
    }
    QCoro::Task<bool> enginePause() override {
        ++pauses;
        if (onPause) {
            onPause();
        }
        if (holdPause) {
            co_await qCoro(&pauseGate, &QTimer::timeout);
        }
        if (engineAccepts) {
            controller.update([](PlayerSessionController& c) { c.setPlaying(false); });
        }
        co_return engineAccepts;
    }
    Ms engineDuration() const override { return engineLength; }
    QCoro::Task<bool> engineSeek(Ms target) override {
        seeks.append(target);
        co_return engineAccepts;
    }
    QCoro::Task<bool> engineSetSpeed(double speed) override {
        speeds.append(speed);
        co_return engineAccepts;
    }
    QCoro::Task<bool> engineSetVolume(double volume) override {
        volumes.append(volume);
        if (engineAccepts) {
            // The engine's volume event, as the screen follows it.
            controller.update([volume](PlayerSessionController& c) {
                c.setVolume(volume);
                if (!c.muted() && volume > 0) {
                    c.setVolumeBeforeMute(volume);
                }
            });
        }
        co_return engineAccepts;
    }
    void setCastKeepAwake(bool active) override { castKeepAwake.append(active); }
    void toggleFullscreen() override {
        ++fullscreenToggles;
        controller.update([](PlayerSessionController& c) { c.setFullscreen(!c.fullscreen()); });
    }
    void toggleMaximize() override { ++maximizeToggles; }
    void handleEscape() override { ++escapes; }
    QCoro::Task<void> closePlayer() override {
        ++closes;
        if (progress) {
            closedWith = co_await progress->saveProgress();
        }
        active = false;
    }
    void replaceWithEpisode(const CatalogItemModel& item,
                            const CatalogSourceModel& source) override {
        replacements.append({item, source});
        active = false;
    }
    PlayerUiStateService& uiStateService() override { return uiState; }
};

}  // namespace corvane::test
