#pragma once
// The one way to open the history page: HistoryView(session) pushed as an overlay route over
// the current page, which stays visible, blurred, beneath it. The page hands nothing back.

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

// The page's type in the Corvane module.
inline constexpr const char* kHistoryViewComponent = "HistoryView";

Navigator::Route historyPageRoute(const AuthSessionModel& session);

// Pushes the page without waiting for it.
void pushHistoryPage(Navigator& navigator, const AuthSessionModel& session);

}  // namespace corvane
