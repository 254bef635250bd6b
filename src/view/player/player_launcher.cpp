/*
 * Opens the player as a page route in two ways that share the route properties and the reading of
 * the result. C++ awaits openPlayer; QML calls open, which returns at once and leaves a detached
 * coroutine to wait for the route and call back. A warm-up step can run earlier to take work out
 * of the play command.
 */
#include "view/player/player_launcher.h"

#include <QPointer>
#include <QQmlEngine>

#include "platform/mpv/mpv_engine.h"
#include "utils/log.h"
#include "view/player/player_engine_host.h"
#include "view/shell/navigator.h"

namespace corvane {

namespace {

// Runs detached, so it owns its arguments and watches both QObjects: the wait lasts as long as the
// player is open, and the QML engine may go first.
QCoro::Task<void> deliver(QPointer<Navigator> navigator, Navigator::Route route,
                          QPointer<QQmlEngine> qml, QJSValue onResult) {
    if (!navigator) {
        co_return;
    }
    const QVariant value = co_await navigator->push(std::move(route));
    // Checked after the wait, since the object for the callback has to be made by a living engine.
    if (!qml || !onResult.isCallable()) {
        co_return;
    }
    const PlayerResult result = playerResultFrom(value);
    QJSValue object = qml->newObject();
    object.setProperty(QStringLiteral("hasProgress"), result.progress.has_value());
    object.setProperty(QStringLiteral("progress"), result.progress
                                                       ? qml->toScriptValue(*result.progress)
                                                       : QJSValue(QJSValue::NullValue));
    onResult.call({object});
}

}  // namespace

void preparePlayerScreen(Navigator* navigator) {
    PlayerEngineHost::prepareForPlay();
    if (navigator) {
        navigator->preload(QString::fromLatin1(kPlayerViewComponent));
    }
}

QVariantMap playerRouteProperties(const CatalogItemModel& item, const CatalogSourceModel& source,
                                  bool startFullscreen) {
    return {{QStringLiteral("item"), QVariant::fromValue(item)},
            {QStringLiteral("source"), QVariant::fromValue(source)},
            {QStringLiteral("startFullscreen"), startFullscreen}};
}

PlayerResult playerResultFrom(const QVariant& routeResult) {
    // Compares the exact type and converts nothing, so an invalid QVariant also ends as the empty
    // result.
    if (routeResult.metaType() == QMetaType::fromType<PlayerResult>()) {
        return routeResult.value<PlayerResult>();
    }
    return PlayerResult();
}

// Item and source are taken by value, so the coroutine keeps its own copies whatever the caller
// does with its objects.
QCoro::Task<PlayerResult> openPlayer(Navigator& navigator, CatalogItemModel item,
                                     CatalogSourceModel source, bool startFullscreen) {
    markPlayerTiming("play");
    Navigator::Route route{QString::fromLatin1(kPlayerViewComponent),
                           playerRouteProperties(item, source, startFullscreen),
                           Navigator::RouteKind::Page};
    const QVariant value = co_await navigator.push(std::move(route));
    PlayerResult result = playerResultFrom(value);
    co_return result;
}

PlayerLauncher::PlayerLauncher(QQmlEngine* qml) : QObject(nullptr), m_qml(qml) {}

PlayerLauncher* PlayerLauncher::create(QQmlEngine* qml, QJSEngine*) {
    return new PlayerLauncher(qml);
}

QQuickItem* PlayerLauncher::open(Navigator* navigator, const QVariant& item, const QVariant& source,
                                 bool startFullscreen, const QJSValue& onResult) {
    if (!navigator) {
        qCWarning(lcPlayer) << "[CORVANE Player] open: no navigator";
        return nullptr;
    }
    // Without this check value() would give a default-built model for a wrong type, and the player
    // would open with no media.
    if (!item.canConvert<CatalogItemModel>() || !source.canConvert<CatalogSourceModel>()) {
        qCWarning(lcPlayer) << "[CORVANE Player] open: item or source of the wrong type";
        return nullptr;
    }
    markPlayerTiming("play");
    Navigator::Route route{
        QString::fromLatin1(kPlayerViewComponent),
        playerRouteProperties(item.value<CatalogItemModel>(), source.value<CatalogSourceModel>(),
                              startFullscreen),
        Navigator::RouteKind::Page};
    // deliver runs up to its first wait before returning, so the depth can be compared right after
    // the call.
    const int depth = navigator->depth();
    (void)deliver(navigator, std::move(route), m_qml, onResult);
    // If no route was added, currentItem would be the page beneath; null is given instead.
    return navigator->depth() > depth ? navigator->currentItem() : nullptr;
}

}  // namespace corvane
