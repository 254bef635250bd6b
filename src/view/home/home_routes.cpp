/*
 * Opens the account pages as overlay routes and exchanges routes of the navigator's stack. Each
 * page opener builds its route and returns a task that ends with the value the push gave. The two
 * replacements only queue their work on the navigator and look at weak pointers once it runs, so
 * the caller can finish first.
 */
#include "view/home/home_routes.h"

#include "utils/log.h"
#include "view/favorites/favorites_page_opener.h"
#include "view/history/history_page_opener.h"
#include "view/settings/settings_page_opener.h"

namespace corvane {

namespace {

const QString kHomeView = QStringLiteral("HomeView");
const QString kSessionGateView = QStringLiteral("SessionGateView");

QCoro::Task<QVariant> pushOverlay(Navigator& navigator, Navigator::Route route) {
    const QVariant value = co_await navigator.push(std::move(route));
    QVariant result = value;
    co_return result;
}

}  // namespace

QCoro::Task<QVariant> openSettingsPage(Navigator& navigator, AuthSessionModel session,
                                       QJSValue sessionCallback) {
    return pushOverlay(navigator, settingsPageRoute(session, sessionCallback));
}

QCoro::Task<QVariant> openHistoryPage(Navigator& navigator, AuthSessionModel session) {
    return pushOverlay(navigator, historyPageRoute(session));
}

QCoro::Task<QVariant> openFavoritesPage(Navigator& navigator, AuthSessionModel session) {
    return pushOverlay(navigator, favoritesPageRoute(session));
}

std::optional<AuthSessionModel> sessionFromResult(const QVariant& result) {
    // The exact type is compared, not convertibility, so a page that closed with nothing or with
    // another type gives nullopt.
    if (result.metaType() == QMetaType::fromType<AuthSessionModel>()) {
        return result.value<AuthSessionModel>();
    }
    return std::nullopt;
}

int routeIndexHolding(const Navigator& navigator, const QQuickItem* item) {
    if (!item) {
        return -1;
    }
    for (int i = navigator.depth() - 1; i >= 0; --i) {
        const QQuickItem* route = navigator.itemAt(i);
        // The equality test is needed because isAncestorOf is false for the item itself.
        if (route && (route == item || route->isAncestorOf(item))) {
            return i;
        }
    }
    return -1;
}

void replaceHomeRoute(Navigator& navigator, QQuickItem* home, const AuthSessionModel& session) {
    QPointer<Navigator> nav = &navigator;
    QPointer<QQuickItem> target = home;
    QMetaObject::invokeMethod(
        &navigator,
        [nav, target, session] {
            if (!nav || !target) {
                return;
            }
            // Looked up when the queued call runs, as routes may have been pushed or popped since
            // it was posted.
            const int index = routeIndexHolding(*nav, target);
            if (index < 0) {
                qCDebug(lcUiState) << "[HomeView] the home screen left the stack; no new home";
                return;
            }
            // Brings the home's route to the top before the replace, which is given no index: with
            // the home at index 1, the loop runs until the depth is 2.
            while (nav->depth() - 1 > index) {
                nav->pop();
            }
            nav->replace(kHomeView, {{QStringLiteral("session"), QVariant::fromValue(session)}});
        },
        Qt::QueuedConnection);
}

void replaceStackWithSessionGate(Navigator& navigator) {
    QPointer<Navigator> nav = &navigator;
    QMetaObject::invokeMethod(
        &navigator,
        [nav] {
            if (nav) {
                nav->replaceAll(kSessionGateView);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace corvane
