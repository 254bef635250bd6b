/*
 * Removes one title from the favourites through the service's toggle. removeFavorite() sets the
 * busy flag and starts runRemove(), which works on local copies of the page pointer, service,
 * token and id, so it can finish after the card is destroyed. Only the busy flag needs the living
 * card; the page is reloaded through its own pointer.
 */
#include "view/favorites/favorite_card_state.h"

#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

namespace {

// The pointer turns null when the page is destroyed, so both a destroyed and a disposed page count
// as closed.
bool pageOpen(const QPointer<FavoritesViewState>& page) {
    return page && !page->disposed();
}

}  // namespace

FavoriteCardState::FavoriteCardState(QObject* parent) : QObject(parent) {}

FavoriteCardState::~FavoriteCardState() = default;

void FavoriteCardState::setItem(const QVariant& item) {
    if (item.canConvert<CatalogItemModel>()) {
        m_item = item.value<CatalogItemModel>();
        Q_EMIT itemChanged();
    }
}

void FavoriteCardState::setSession(const QVariant& session) {
    if (session.canConvert<AuthSessionModel>()) {
        m_session = session.value<AuthSessionModel>();
        Q_EMIT sessionChanged();
    }
}

void FavoriteCardState::setPage(FavoritesViewState* page) {
    if (page == m_page) {
        return;
    }
    m_page = page;
    Q_EMIT pageChanged();
}

void FavoriteCardState::setBusy(bool busy) {
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FavoriteCardState::removeFavorite() {
    if (m_busy) {
        return;
    }
    setBusy(true);
    (void)runRemove();
}

QCoro::Task<void> FavoriteCardState::runRemove() {
    auto alive = guard(this);
    // The page outlives its cards: a reload rebuilds them while this flip is on its way.
    QPointer<FavoritesViewState> page = m_page;
    // A copy: the second flip may run after the card is gone.
    const FavoriteService service = m_service;
    const QString accessToken = m_session.accessToken;
    const qint64 itemId = m_item.id;
    bool accepted = false;
    try {
        bool favoriteNow = co_await service.toggle(accessToken, itemId);
        // Set after the first flip alone: if the second one throws, the gateway's list has still
        // changed and the page must reload.
        accepted = true;
        if (favoriteNow && pageOpen(page)) {
            qCDebug(lcUiState) << "[Favoritos] title" << itemId
                               << "was no favourite any more; flipping it back";
            favoriteNow = co_await service.toggle(accessToken, itemId);
        }
    } catch (const std::exception& error) {
        qCDebug(lcUiState) << "[Favoritos] remove failed:" << error.what();
    }
    if (alive) {
        setBusy(false);
    }
    // Does not depend on the card's guard, so the reload also happens when the card went away
    // during the wait.
    if (accepted && pageOpen(page)) {
        page->reload();
    }
}

}  // namespace corvane
