#pragma once
// The player screen's media engine: made once with the screen's options, its playback
// events passed on as this object's signals, and released at the screen's dispose. Calls
// made through it keep the engine alive until libmpv answers them, even past the release.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "platform/mpv/mpv_engine.h"

namespace corvane {

class PlayerEngineHost : public QObject {
    Q_OBJECT

public:
    explicit PlayerEngineHost(QObject* parent = nullptr);
    ~PlayerEngineHost() override;

    // Makes the engine, started with the player's cache settings. Without video output it
    // draws and plays nowhere (vo=null, ao=null); the extra options come after those. A
    // spare engine of the same options, made after an earlier screen, is taken instead.
    void create(bool videoOutput, const MpvOptions& extra);
    // The options create() starts an engine with.
    static MpvOptions engineOptions(bool videoOutput, const MpvOptions& extra);
    // Makes a fresh spare engine with these options after delay, unless one is there.
    // Every release() asks for one with the released engine's options.
    static void prepareSpare(const MpvOptions& options, std::chrono::milliseconds delay);
    // Play is about to be offered (the title page is shown): libmpv is opened off the UI
    // thread, then a spare engine for a player screen with video is made, so the first play
    // finds the engine up. Does nothing when a spare is there or one is on its way.
    static void prepareForPlay();
    static bool hasSpare();
    static bool hasSpareFor(const MpvOptions& options);
    // How long after a release the spare is made: once the screen's closing has been drawn.
    static constexpr std::chrono::milliseconds kSpareDelay{600};
    // The engine from create() until release(); none otherwise.
    MpvEngine* engine() const;

    // An engine call, keeping the engine alive until it answers; false when the engine is
    // gone or refused.
    QCoro::Task<bool> callEngine(std::function<QCoro::Task<bool>(MpvEngine&)> call);
    // The same for a call already made on engine().
    QCoro::Task<bool> awaitCall(QCoro::Task<bool> call);

    // Stops passing on the playback events; the engine runs on until release().
    void unsubscribe();
    // Gives the engine up, once: it goes now, or with the answer of the last pending call.
    void release();

Q_SIGNALS:
    void engineChanged();
    void rendererNameChanged();
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void errorOccurred(const QString& text);
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void volumeChanged(double volume);

private:
    struct EngineSlot;
    static QCoro::Task<bool> engineCall(std::shared_ptr<EngineSlot> slot, QCoro::Task<bool> call);

    std::shared_ptr<EngineSlot> m_engine;
    MpvOptions m_options;
    QList<QMetaObject::Connection> m_subscriptions;
};

}  // namespace corvane
