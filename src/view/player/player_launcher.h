#pragma once
// Opens the player screen as a page route and hands back what it closed with.
//   C++:  PlayerResult r = co_await openPlayer(navigator, item, source);
//   QML:  PlayerLauncher.open(navigator, item, source, false, result => { ... })
//         where result.hasProgress and result.progress (a PlaybackProgressModel).

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "model/playback_progress_model.h"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class Navigator;

// The player screen's type in the Corvane module.
inline constexpr const char* kPlayerViewComponent = "PlayerView";

// The route's initial properties: item, source, startFullscreen.
QVariantMap playerRouteProperties(const CatalogItemModel& item, const CatalogSourceModel& source,
                                  bool startFullscreen);
// A route result as the player gives it; anything else (the route was replaced or removed,
// or could not be built) is the empty PlayerResult().
PlayerResult playerResultFrom(const QVariant& routeResult);

// What a page that starts plays does once it is on screen: the media engine readied and the
// player screen's QML compiled on navigator, so the play command pays for neither.
void preparePlayerScreen(Navigator* navigator);

// Pushes PlayerView(item, source, startFullscreen) and waits for its result. The caller, if a
// QObject, guards itself after the co_await.
QCoro::Task<PlayerResult> openPlayer(Navigator& navigator, CatalogItemModel item,
                                     CatalogSourceModel source, bool startFullscreen = false);

class PlayerLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PlayerLauncher* create(QQmlEngine* qml, QJSEngine*);

    // Pushes the player on navigator; onResult (optional) gets
    // { hasProgress: bool, progress: PlaybackProgressModel or null }. Gives the route's item.
    Q_INVOKABLE QQuickItem* open(corvane::Navigator* navigator, const QVariant& item,
                                 const QVariant& source, bool startFullscreen = false,
                                 const QJSValue& onResult = QJSValue());

private:
    explicit PlayerLauncher(QQmlEngine* qml);
    QQmlEngine* m_qml = nullptr;
};

}  // namespace corvane
