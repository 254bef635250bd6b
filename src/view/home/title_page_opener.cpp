/*
 * Forwards title-page requests to openCatalogDetail, whether or not the caller waits for the
 * result, and builds a route that carries a screen name as a property.
 */
#include "view/home/title_page_opener.h"

#include "view/title_detail/catalog_detail_launcher.h"

namespace corvane {

Navigator::Route interimPageRoute(const QString& screenName) {
    Navigator::Route route;
    route.component = QStringLiteral("InterimPage");
    route.properties.insert(QStringLiteral("screenName"), screenName);
    return route;
}

QCoro::Task<QVariant> openTitlePage(Navigator& navigator, AuthSessionModel session,
                                    CatalogItemModel item) {
    return openCatalogDetail(navigator, std::move(session), std::move(item));
}

// The cast drops the returned task, and with it the page's closing result.
void pushTitlePage(Navigator& navigator, const AuthSessionModel& session,
                   const CatalogItemModel& item) {
    (void)openCatalogDetail(navigator, session, item);
}

}  // namespace corvane
