/*
 * Builds the overlay route that carries the session to the history page, and pushes it on the
 * given navigator, discarding what the push returns.
 */
#include "view/history/history_page_opener.h"

namespace corvane {

Navigator::Route historyPageRoute(const AuthSessionModel& session) {
    return Navigator::Route{QString::fromLatin1(kHistoryViewComponent),
                            {{QStringLiteral("session"), QVariant::fromValue(session)}},
                            Navigator::RouteKind::Overlay};
}

void pushHistoryPage(Navigator& navigator, const AuthSessionModel& session) {
    (void)navigator.push(historyPageRoute(session));
}

}  // namespace corvane
