#pragma once
// Where the home screen's account menu and its import recovery go: one function per page
// it opens (each page is replaced by its own screen by changing one line), the
// replacement of the home screen's own route by a new home for another session, and the
// return to the session gate after a logout.

#include <QJSValue>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

namespace corvane {

// The account pages, pushed as overlay routes (the Trakt page has its own opener,
// view/trakt/trakt_page_opener.h). Each task ends with what the page closed
// with: the settings page's session, nothing for the others.
QCoro::Task<QVariant> openSettingsPage(Navigator& navigator, AuthSessionModel session,
                                       QJSValue sessionCallback);
QCoro::Task<QVariant> openHistoryPage(Navigator& navigator, AuthSessionModel session);
QCoro::Task<QVariant> openFavoritesPage(Navigator& navigator, AuthSessionModel session);

// The session a closing settings page handed back, if it is one.
std::optional<AuthSessionModel> sessionFromResult(const QVariant& result);

// Index of the route that holds item (the route's own item or one of its descendants);
// -1 when no route holds it.
int routeIndexHolding(const Navigator& navigator, const QQuickItem* item);

// Replaces the route that holds home by a page route with a new HomeView for session,
// after closing every route above it. Queued: the caller may be a child of the screen that
// goes away. Nothing happens when home is gone by then or no route holds it.
void replaceHomeRoute(Navigator& navigator, QQuickItem* home, const AuthSessionModel& session);

// Replaces the whole stack by a new session gate (queued as well).
void replaceStackWithSessionGate(Navigator& navigator);

}  // namespace corvane
