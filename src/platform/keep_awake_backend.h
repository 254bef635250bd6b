#pragma once
// The operating-system side of keep-awake. The service speaks in Windows execution-state
// values (the values it passes are fixed); each platform layer turns them into its own calls.

#include <QtGlobal>
#include <memory>

namespace corvane::platform {

// Execution-state flags, with the values the Windows power API gives them.
namespace ExecutionState {
inline constexpr quint32 kContinuous = 0x80000000u;
inline constexpr quint32 kSystemRequired = 0x00000001u;
inline constexpr quint32 kDisplayRequired = 0x00000002u;
inline constexpr quint32 kAwayModeRequired = 0x00000040u;
}  // namespace ExecutionState

class KeepAwakeBackend {
public:
    virtual ~KeepAwakeBackend() = default;
    // Same meaning as SetThreadExecutionState: with kContinuous the value replaces the
    // standing request (kContinuous alone ends it); without it, a one-time reset of the
    // idle timers. Never blocks the caller on the system's answer and never throws.
    virtual void setExecutionState(quint32 state) = 0;
};

// Does nothing: platforms without a keep-awake layer.
class NullKeepAwakeBackend final : public KeepAwakeBackend {
public:
    void setExecutionState(quint32) override {}
};

// The layer of the platform the program was built for: the Windows power API, the
// freedesktop D-Bus services elsewhere on Unix, nothing on other systems.
std::unique_ptr<KeepAwakeBackend> createPlatformKeepAwakeBackend();

}  // namespace corvane::platform
