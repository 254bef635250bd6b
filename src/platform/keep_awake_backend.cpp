/*
 * Picks at compile time the one backend for the target system and hands it to the caller, who owns
 * it.
 */
#include "platform/keep_awake_backend.h"

#include "platform/keep_awake_dbus.h"
#include "platform/keep_awake_windows.h"

namespace corvane::platform {

std::unique_ptr<KeepAwakeBackend> createPlatformKeepAwakeBackend() {
#if defined(Q_OS_WIN)
    return std::make_unique<WindowsPowerApi>();
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt defines Q_OS_UNIX on Darwin too, so Darwin is excluded by name.
    return std::make_unique<DbusKeepAwakeBackend>();
#else
    return std::make_unique<NullKeepAwakeBackend>();
#endif
}

}  // namespace corvane::platform
