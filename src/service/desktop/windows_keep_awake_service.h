#pragma once
// Keeps the system and the display awake while a video plays in the window or on a cast
// receiver. Every player screen (or cast session) is one owner with its own playing and
// cast flags; the process-wide KeepAwakeState combines them, so one screen's end of stream
// or dispose never switches keep-awake off while another owner still plays.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/keep_awake_backend.h"

namespace corvane {

struct KeepAwakeTiming {
    std::chrono::milliseconds pulseInterval{20000};
};

class KeepAwakeState : public QObject {
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<platform::KeepAwakeBackend>()>;

    // The state of the process, on the platform's own layer (made on first use, owned by
    // the application object).
    static KeepAwakeState& instance();

    // The backend is made by the factory on the first value applied.
    explicit KeepAwakeState(BackendFactory factory, KeepAwakeTiming timing = {},
                            QObject* parent = nullptr);
    ~KeepAwakeState() override;

    // The last continuous value handed to the platform, none before the first.
    std::optional<quint32> lastAppliedState() const { return m_lastAppliedState; }
    bool pulseRunning() const { return m_pulseTimer.isActive(); }
    bool localPlaybackActive() const;
    bool castActive() const;
    int activeOwnerCount() const;

    // Ends the standing request and frees the platform layer while the event loop and the
    // bus connections still work; nothing is applied afterwards. The shared state does this
    // when the application is about to quit.
    void shutdown();

private:
    friend class WindowsKeepAwakeService;
    struct OwnerFlags {
        bool localPlayback = false;
        bool cast = false;
    };

    quint64 addOwner();
    void setOwnerFlags(quint64 owner, OwnerFlags flags);
    void removeOwner(quint64 owner);
    void apply();
    void ensurePulseTimer();
    void stopPulseTimer();
    void pulse();
    platform::KeepAwakeBackend& backend();

    BackendFactory m_factory;
    std::unique_ptr<platform::KeepAwakeBackend> m_backend;
    KeepAwakeTiming m_timing;
    QHash<quint64, OwnerFlags> m_owners;
    quint64 m_nextOwner = 1;
    std::optional<quint32> m_lastAppliedState;
    QTimer m_pulseTimer;
    bool m_shutDown = false;
};

// One owner of keep-awake: a player screen, or a cast session that outlives one.
// Not copyable; destroying it gives up its hold.
class WindowsKeepAwakeService {
public:
    WindowsKeepAwakeService();
    explicit WindowsKeepAwakeService(KeepAwakeState& state);
    ~WindowsKeepAwakeService();
    WindowsKeepAwakeService(const WindowsKeepAwakeService&) = delete;
    WindowsKeepAwakeService& operator=(const WindowsKeepAwakeService&) = delete;

    // Each finishes its work before it returns.
    void setLocalPlaybackActive(bool active);
    void setCastActive(bool active);
    // Clears this owner's flags only.
    void releaseAll();

    bool localPlaybackActive() const { return m_flags.localPlayback; }
    bool castActive() const { return m_flags.cast; }

private:
    void update();

    QPointer<KeepAwakeState> m_state;
    quint64 m_owner = 0;
    KeepAwakeState::OwnerFlags m_flags;
};

}  // namespace corvane
