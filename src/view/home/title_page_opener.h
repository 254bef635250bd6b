#pragma once
// The one way the home screen opens a title's page (grid, continue-watching row, banner).

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include "model/auth_session_model.h"
#include "model/catalog_item_model.h"
#include "view/shell/navigator.h"

namespace corvane {

// A page that names a screen not built yet.
Navigator::Route interimPageRoute(const QString& screenName);

// Pushes the title page and waits until it closes; gives what it closed with.
QCoro::Task<QVariant> openTitlePage(Navigator& navigator, AuthSessionModel session,
                                    CatalogItemModel item);

// Pushes the title page without waiting for it.
void pushTitlePage(Navigator& navigator, const AuthSessionModel& session,
                   const CatalogItemModel& item);

}  // namespace corvane
