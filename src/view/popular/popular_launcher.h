#pragma once
// The one way to open the popular screen: pushes PopularView(session) as a page route over
// the screen that opens it. Nothing is handed back.

#include "model/auth_session_model.h"

namespace corvane {

class Navigator;

// The popular screen's type in the Corvane module.
inline constexpr const char* kPopularViewComponent = "PopularView";

void openPopularScreen(Navigator& navigator, const AuthSessionModel& session);

}  // namespace corvane
