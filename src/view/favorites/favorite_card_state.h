#pragma once
// One favourites card's removal: one flip at a time (the card is busy meanwhile), silent
// on failure, and the page reloads after a flip the gateway accepted. "Remover dos
// favoritos" never leaves a title added: when the flip says the title is a favourite now
// (it had been removed elsewhere), the card flips it once more.

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/catalog_item_model.h"
#include "service/gateway/favorite_service.h"
#include "view/favorites/favorites_view_state.h"

namespace corvane {

class FavoriteCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant item READ itemValue WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    // The page whose reload runs after a removal.
    Q_PROPERTY(corvane::FavoritesViewState* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit FavoriteCardState(QObject* parent = nullptr);
    ~FavoriteCardState() override;

    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItem(const QVariant& item);
    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    FavoritesViewState* page() const { return m_page; }
    void setPage(FavoritesViewState* page);
    bool busy() const { return m_busy; }

    Q_INVOKABLE void removeFavorite();

Q_SIGNALS:
    void itemChanged();
    void sessionChanged();
    void pageChanged();
    void busyChanged();

private:
    QCoro::Task<void> runRemove();
    void setBusy(bool busy);

    FavoriteService m_service;
    CatalogItemModel m_item;
    AuthSessionModel m_session;
    QPointer<FavoritesViewState> m_page;
    bool m_busy = false;
};

}  // namespace corvane
