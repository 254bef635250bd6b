/*
 * Builds an overlay route that carries the session as a property and pushes it on the navigator;
 * the QML entry checks its arguments first, then takes the same push as C++ callers.
 */
#include "view/trakt/trakt_page_opener.h"

#include "utils/log.h"

namespace corvane {

Navigator::Route traktPageRoute(const AuthSessionModel& session) {
    return Navigator::Route{QString::fromLatin1(kTraktViewComponent),
                            {{QStringLiteral("session"), QVariant::fromValue(session)}},
                            Navigator::RouteKind::Overlay};
}

QCoro::Task<void> openTraktPage(Navigator& navigator, AuthSessionModel session) {
    Navigator::Route route = traktPageRoute(session);
    (void)co_await navigator.push(std::move(route));
}

void pushTraktPage(Navigator& navigator, const AuthSessionModel& session) {
    (void)openTraktPage(navigator, session);
}

TraktPageLauncher* TraktPageLauncher::create(QQmlEngine*, QJSEngine*) {
    return new TraktPageLauncher();
}

QQuickItem* TraktPageLauncher::open(Navigator* navigator, const QVariant& session) {
    if (!navigator) {
        qCWarning(lcUiState) << "[Trakt] open: no navigator";
        return nullptr;
    }
    if (!session.canConvert<AuthSessionModel>()) {
        qCWarning(lcUiState) << "[Trakt] open: session of the wrong type";
        return nullptr;
    }
    // The push task runs at once up to its first wait and its result is dropped, so the depth
    // tells the outcome: from 1 to 2 the page opened, unchanged gives null.
    const int depth = navigator->depth();
    pushTraktPage(*navigator, session.value<AuthSessionModel>());
    return navigator->depth() > depth ? navigator->currentItem() : nullptr;
}

}  // namespace corvane
