#pragma once
// Sets up desktop notifications once per process, as application "Corvane" with the
// shortcut policy "ignore". A failed set-up is not reported and not retried.

#include <functional>
#include <memory>

#include "platform/notification_setup.h"

namespace corvane {

class NotificationSetupState {
public:
    using SetupFactory = std::function<std::unique_ptr<platform::NotificationSetup>()>;

    static NotificationSetupState& instance();
    explicit NotificationSetupState(SetupFactory factory);

    void initialize();
    bool setupDone() const { return m_setupDone; }
    bool setupFailed() const { return m_setupFailed; }

private:
    SetupFactory m_factory;
    bool m_setupDone = false;
    bool m_setupFailed = false;
};

class PlayerNotificationService {
public:
    PlayerNotificationService();
    explicit PlayerNotificationService(NotificationSetupState& state);

    // Started by every player screen's init; only the first call in the process does work.
    void initialize();

private:
    NotificationSetupState* m_state;
};

}  // namespace corvane
