/*
 * Runs the notification set-up at most once per NotificationSetupState and keeps the outcome in
 * two flags. PlayerNotificationService only forwards to a state, by default the process-wide one,
 * so services that share a state also share its single attempt.
 */
#include "service/desktop/player_notification_service.h"

namespace corvane {

NotificationSetupState& NotificationSetupState::instance() {
    static NotificationSetupState state(&platform::createPlatformNotificationSetup);
    return state;
}

NotificationSetupState::NotificationSetupState(SetupFactory factory)
    : m_factory(std::move(factory)) {}

void NotificationSetupState::initialize() {
    // A failure ends the matter just as a success does.
    if (m_setupDone || m_setupFailed) {
        return;
    }
    bool ok = false;
    try {
        auto setup = m_factory ? m_factory() : nullptr;
        // An empty factory or a null set-up object stops at the && and counts as a failure, like
        // an exception.
        ok = setup &&
             setup->setup(QStringLiteral("Corvane"), platform::NotificationShortcutPolicy::Ignore);
    } catch (...) {
        ok = false;
    }
    (ok ? m_setupDone : m_setupFailed) = true;
}

PlayerNotificationService::PlayerNotificationService()
    : PlayerNotificationService(NotificationSetupState::instance()) {}

PlayerNotificationService::PlayerNotificationService(NotificationSetupState& state)
    : m_state(&state) {}

void PlayerNotificationService::initialize() {
    m_state->initialize();
}

}  // namespace corvane
