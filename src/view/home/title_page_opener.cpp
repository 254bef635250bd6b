#include "view/home/title_page_opener.h"

namespace corvane {

Navigator::Route interimPageRoute(const QString& screenName) {
    Navigator::Route route;
    route.component = QStringLiteral("InterimPage");
    route.properties.insert(QStringLiteral("screenName"), screenName);
    return route;
}

Navigator::Route titlePageRoute(const AuthSessionModel& session, const CatalogItemModel& item) {
    Navigator::Route route = interimPageRoute(QStringLiteral("CatalogDetailView"));
    route.properties.insert(QStringLiteral("session"), QVariant::fromValue(session));
    route.properties.insert(QStringLiteral("item"), QVariant::fromValue(item));
    return route;
}

QCoro::Task<QVariant> openTitlePage(Navigator& navigator, AuthSessionModel session,
                                    CatalogItemModel item) {
    const Navigator::Route route = titlePageRoute(session, item);
    co_return co_await navigator.push(route);
}

void pushTitlePage(Navigator& navigator, const AuthSessionModel& session,
                   const CatalogItemModel& item) {
    const Navigator::Route route = titlePageRoute(session, item);
    navigator.pushPage(route.component, route.properties);
}

}  // namespace corvane
