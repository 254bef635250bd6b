/*
 * Pushes the title page as a route and turns what it closes with into an optional favourite flag.
 * C++ callers await openCatalogDetail and decode the value themselves; QML calls open, which
 * starts deliver and returns at once, and the callback runs when the page closes. Both build the
 * route through detailRoute.
 */
#include "view/title_detail/catalog_detail_launcher.h"

#include <QPointer>
#include <QQmlEngine>

#include "utils/log.h"
#include "view/shell/navigator.h"

namespace corvane {

namespace {

Navigator::Route detailRoute(const AuthSessionModel& session, const CatalogItemModel& item) {
    return Navigator::Route{QString::fromLatin1(kCatalogDetailViewComponent),
                            catalogDetailRouteProperties(session, item),
                            Navigator::RouteKind::Page};
}

// Every parameter is taken by value because the coroutine outlives the call that started it. The
// QPointers turn null if the navigator or engine is destroyed meanwhile.
QCoro::Task<void> deliver(QPointer<Navigator> navigator, Navigator::Route route,
                          QPointer<QQmlEngine> qml, QJSValue onResult) {
    if (!navigator) {
        co_return;
    }
    const QVariant value = co_await navigator->push(std::move(route));
    // Checked after the wait, since the engine may have gone while the page was open.
    if (!qml || !onResult.isCallable()) {
        co_return;
    }
    const std::optional<bool> favorite = catalogDetailResultFrom(value);
    if (!favorite) {
        onResult.call({QJSValue(QJSValue::NullValue)});
        co_return;
    }
    QJSValue object = qml->newObject();
    object.setProperty(QStringLiteral("favorite"), *favorite);
    onResult.call({object});
}

}  // namespace

QVariantMap catalogDetailRouteProperties(const AuthSessionModel& session,
                                         const CatalogItemModel& item) {
    return {{QStringLiteral("session"), QVariant::fromValue(session)},
            {QStringLiteral("item"), QVariant::fromValue(item)}};
}

std::optional<bool> catalogDetailResultFrom(const QVariant& routeResult) {
    // Compares the exact type instead of converting, so a route that closes with a bare bool gives
    // nothing.
    if (routeResult.metaType() == QMetaType::fromType<CatalogDetailResult>()) {
        return routeResult.value<CatalogDetailResult>().favorite;
    }
    return std::nullopt;
}

QCoro::Task<QVariant> openCatalogDetail(Navigator& navigator, AuthSessionModel session,
                                        CatalogItemModel item) {
    Navigator::Route route = detailRoute(session, item);
    const QVariant value = co_await navigator.push(std::move(route));
    QVariant result = value;
    co_return result;
}

CatalogDetailLauncher::CatalogDetailLauncher(QQmlEngine* qml) : QObject(nullptr), m_qml(qml) {}

CatalogDetailLauncher* CatalogDetailLauncher::create(QQmlEngine* qml, QJSEngine*) {
    return new CatalogDetailLauncher(qml);
}

QQuickItem* CatalogDetailLauncher::open(Navigator* navigator, const QVariant& session,
                                        const QVariant& item, const QJSValue& onResult) {
    if (!navigator) {
        qCWarning(lcUiState) << "[CatalogDetail] open: no navigator";
        return nullptr;
    }
    // value() would otherwise yield default-constructed models without an error.
    if (!session.canConvert<AuthSessionModel>() || !item.canConvert<CatalogItemModel>()) {
        qCWarning(lcUiState) << "[CatalogDetail] open: session or item of the wrong type";
        return nullptr;
    }
    // A QCoro task runs at once up to its first suspension and goes on after its Task is dropped.
    // Comparing depths keeps a push that added nothing from returning the page already on top.
    const int depth = navigator->depth();
    (void)deliver(navigator,
                  detailRoute(session.value<AuthSessionModel>(), item.value<CatalogItemModel>()),
                  m_qml, onResult);
    return navigator->depth() > depth ? navigator->currentItem() : nullptr;
}

}  // namespace corvane
