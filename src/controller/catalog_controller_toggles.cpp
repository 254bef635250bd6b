// The cards' toggles of CatalogController. They run here rather than in the card: a card
// scrolled away before the gateway answers is gone, and its answer must still reach the
// listing and every cached page.

#include "controller/catalog_controller.h"
#include "utils/guarded.h"

namespace corvane {

QCoro::Task<bool> CatalogController::toggleFavorite(QString accessToken, CatalogItemModel item) {
    auto alive = guard(this);
    const FavoriteService favorites(m_favorites);
    const bool answer = co_await favorites.toggle(accessToken, item.id);
    if (!alive) {
        co_return answer;
    }
    Q_EMIT favoriteToggled(item, answer);
    updateFavoriteFromExternal(item, answer);
    co_return answer;
}

QCoro::Task<void> CatalogController::toggleWatched(QString accessToken, qint64 itemId,
                                                   bool watched) {
    auto alive = guard(this);
    const PlaybackService playback(m_playback);
    co_await playback.setWatched(accessToken, itemId, watched);
    if (!alive) {
        co_return;
    }
    updateWatchedState(itemId, watched);
}

}  // namespace corvane
