#pragma once
// The player's per-profile UI preferences (today the volume), kept in "ui_state.json"
// and mirrored on the gateway 900 ms after the last change.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "service/gateway/api_service.h"
#include "utils/json_read.h"

namespace corvane {

struct PlayerVolumeState {
    double volume = 100.0;            // 0 … 100
    double volumeBeforeMute = 100.0;  // 1 … 100, what unmuting restores
    bool muted = false;

    // Throws JsonTypeError for a present key of another type.
    static PlayerVolumeState fromJson(const Json& json);
    // Levels bounded again and written as reals (65.0, not 65).
    Json toJson() const;

    bool operator==(const PlayerVolumeState&) const = default;
};

// Durations the service waits; tests shorten them.
struct PlayerUiStateTiming {
    std::chrono::milliseconds syncDelay{900};
};

class PlayerUiStateService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "ui_state.json";
    // Every profile's player state; a larger file, or one nested past json::kMaxDepth, is
    // read as empty like a malformed one.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr const char* kVolumeKey = "player.volume";

    using Timing = PlayerUiStateTiming;

    static PlayerUiStateService& instance();

    explicit PlayerUiStateService(Timing timing = {}, QObject* parent = nullptr);

    // Replaces the profile's stored states with the gateway's; never fails.
    QCoro::Task<void> refreshFromServer(AuthSessionModel session);
    // The profile's stored volume; none without a selected profile, a stored value or
    // with one that cannot be read.
    QCoro::Task<std::optional<PlayerVolumeState>> readPlayerVolume(
        std::optional<AuthSessionModel> session);
    // Stores the volume (fails with platform::FileError when the file cannot be written),
    // then schedules the gateway copy.
    QCoro::Task<void> savePlayerVolume(std::optional<AuthSessionModel> session,
                                       PlayerVolumeState state);
    // Sends a scheduled change now; never fails.
    QCoro::Task<void> flushPending();

    bool hasPending() const { return m_pendingSession.has_value(); }
    bool syncScheduled() const { return m_syncTimer.isActive(); }

    static bool canUseRemote(const AuthSessionModel& session);
    static QString profileCacheKey(const AuthSessionModel& session);
    static QString cacheFile();

private:
    Json readCache() const;
    void writeCache(const Json& map) const;
    Json readProfileStates(const AuthSessionModel& session) const;
    void writeProfileStates(const AuthSessionModel& session, const Json& states) const;

    // Looked up per call: this process-wide service outlives any one gateway setting.
    static const ApiService& api() { return ApiService::forService(ApiService::kPlayback); }
    Timing m_timing;
    QTimer m_syncTimer;
    std::optional<AuthSessionModel> m_pendingSession;
    std::optional<Json> m_pendingStateValue;
};

}  // namespace corvane
