/*
 * Builds the overlay route, with the session as its one property, and pushes it on the given
 * navigator, dropping the push's result so that the caller is not held up.
 */
#include "view/favorites/favorites_page_opener.h"

namespace corvane {

Navigator::Route favoritesPageRoute(const AuthSessionModel& session) {
    return Navigator::Route{QString::fromLatin1(kFavoritesViewComponent),
                            {{QStringLiteral("session"), QVariant::fromValue(session)}},
                            Navigator::RouteKind::Overlay};
}

void pushFavoritesPage(Navigator& navigator, const AuthSessionModel& session) {
    (void)navigator.push(favoritesPageRoute(session));
}

}  // namespace corvane
