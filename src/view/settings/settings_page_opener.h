#pragma once
// The one way to open the account settings page: SettingsView(session, onSessionChanged)
// as an overlay route over the current page, which stays visible, blurred, beneath it.
// The route ends with the page's session when the user closes it, and with nothing when a
// profile chosen there replaced the whole stack.

#include <QJSValue>

#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

// The settings page's type in the Corvane module.
inline constexpr const char* kSettingsViewComponent = "SettingsView";

// sessionCallback (when callable) hears every profile change at once.
Navigator::Route settingsPageRoute(const AuthSessionModel& session,
                                   const QJSValue& sessionCallback = QJSValue());

}  // namespace corvane
