#pragma once
// The one way to open the favourites page: FavoritesView(session) pushed as an overlay route over
// the current page, which stays visible, blurred, beneath it. The page hands nothing back.

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

// The page's type in the Corvane module.
inline constexpr const char* kFavoritesViewComponent = "FavoritesView";

Navigator::Route favoritesPageRoute(const AuthSessionModel& session);

// Pushes the page without waiting for it.
void pushFavoritesPage(Navigator& navigator, const AuthSessionModel& session);

}  // namespace corvane
