#pragma once
// The desktop-notification set-up of the platform. The application shows no notification;
// the set-up only names the application to the system's notification centre.

#include <QString>
#include <memory>

namespace corvane::platform {

// What to do about the start-menu shortcut that Windows ties notifications to.
enum class NotificationShortcutPolicy { Ignore, RequireCreate };

class NotificationSetup {
public:
    virtual ~NotificationSetup() = default;
    // True when the set-up succeeded. Never throws.
    virtual bool setup(const QString& applicationName, NotificationShortcutPolicy policy) = 0;
};

// Windows: the process's application user model id ("Corvane"), without touching any
// shortcut. Elsewhere: the freedesktop notification service needs no set-up beyond the
// application's own name, which is recorded.
std::unique_ptr<NotificationSetup> createPlatformNotificationSetup();

}  // namespace corvane::platform
