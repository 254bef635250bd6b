/*
 * Feeds the home screen from three loads that run side by side: the catalogue listing, delegated
 * to an owned CatalogController, the trending row and the continue-watching row. loadInitial
 * stores the access token that the later catalogue actions require, so it has to come first. Each
 * row keeps its own loading flag, error and items, and reports through changed and then its
 * settled signal. Favourite changes from either side are collected by item id for the
 * continue-watching row.
 */
#include "controller/home_controller.h"

#include "controller/attempt.h"
#include "service/gateway/api_exception.h"
#include "utils/guarded.h"
#include "utils/json_read.h"

namespace corvane {

namespace {}  // namespace

// The catalogue controller is a child of this object, so Qt deletes it along with its parent.
HomeController::HomeController(CatalogTimings timings, QObject* parent)
    : QObject(parent), m_catalog(new CatalogController(timings, this)) {
    connect(m_catalog, &CatalogController::changed, this, &HomeController::changed);
    // A card's own toggle counts for the continue-watching row like a change made elsewhere.
    connect(m_catalog, &CatalogController::favoriteToggled, this,
            [this](const CatalogItemModel& item, bool favorite) {
                m_favoriteOverrides.insert(item.id, favorite);
            });
}

HomeController::~HomeController() {
    dispose();
}

void HomeController::dispose() {
    // Cut both connections first, so nothing the catalogue emits while it is being disposed comes
    // back here.
    disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog->dispose();
}

// An absent token and an empty one both throw. In the coroutines below the exception is held in
// the returned task and surfaces when that is awaited.
QString HomeController::requireAccessToken() const {
    if (!m_accessToken || m_accessToken->isEmpty()) {
        throw HomeControllerStateError();
    }
    return *m_accessToken;
}

// The token is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<void> HomeController::loadInitial(QString accessToken) {
    auto alive = guard(this);
    // Must precede startContinueWatching, which reads the stored token.
    m_accessToken = accessToken;
    m_trendingLoading = true;
    m_trendingError.clear();
    // Not awaited: a QCoro task starts at once and runs on after its handle is dropped, so neither
    // row delays the listing.
    runTrending(accessToken);
    startContinueWatching();
    co_await m_catalog->loadInitial(accessToken);
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::refreshAfterPlaybackReturn() {
    auto alive = guard(this);
    // Checked before anything starts, so a missing token leaves the row's state and revision
    // untouched.
    const QString token = requireAccessToken();
    startContinueWatching();
    // Shows the row as loading before the listing refresh is awaited. Trending is not reloaded
    // here.
    Q_EMIT changed();
    co_await m_catalog->refreshCurrentListing(token);
    if (!alive) {
        co_return;
    }
}

// Each start takes a new revision. If load 1 is still running when load 2 starts, the late answer
// of 1 finds 1 != 2 and is dropped. The old items stay visible until the new load settles.
void HomeController::startContinueWatching() {
    ++m_continueRevision;
    m_continueLoading = true;
    m_continueError.clear();
    runContinueWatching(m_accessToken.value_or(QString()), m_continueRevision);
}

QCoro::Task<void> HomeController::runTrending(QString accessToken) {
    auto alive = guard(this);
    const TrendingService service(m_trending);
    const Outcome<QList<TrendingItemModel>> items = co_await attempt(service.list(accessToken));
    // Tested after the wait and before any member is touched, as the controller may be gone by
    // then.
    if (!alive) {
        co_return;
    }
    if (items) {
        m_trendingItems = *items;
    } else {
        // A failure leaves the trending items as they were; the error was cleared before the load
        // began.
        m_trendingError = items.errorText();
    }
    m_trendingLoading = false;
    Q_EMIT changed();
    Q_EMIT trendingSettled();
}

QCoro::Task<void> HomeController::runContinueWatching(QString accessToken, int revision) {
    auto alive = guard(this);
    const PlaybackService service(m_playback);
    const Outcome<QList<CatalogItemModel>> items =
        co_await attempt(service.continueWatching(accessToken));
    // A newer load has replaced this one.
    if (!alive || revision != m_continueRevision) {
        co_return;
    }
    if (items) {
        m_continueItems = *items;
        m_continueError.clear();
    } else {
        // Unlike trending, a failed load empties the row.
        m_continueItems.clear();
        m_continueError = items.errorText();
    }
    // Reached by the newest load alone, so a replaced one cannot end the loading state early.
    m_continueLoading = false;
    Q_EMIT changed();
    Q_EMIT continueWatchingSettled();
}

QCoro::Task<void> HomeController::loadMore() {
    auto alive = guard(this);
    // The token check runs while the arguments are evaluated, so without a token the catalogue is
    // not called. The select and reorder actions below work the same way.
    co_await m_catalog->loadMore(requireAccessToken());
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::selectType(QString type) {
    auto alive = guard(this);
    co_await m_catalog->selectType(requireAccessToken(), type);
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::selectCategory(std::optional<QString> category) {
    auto alive = guard(this);
    co_await m_catalog->selectCategory(requireAccessToken(), category);
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::selectFavorites() {
    auto alive = guard(this);
    co_await m_catalog->selectFavorites(requireAccessToken());
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::selectNovelties() {
    auto alive = guard(this);
    co_await m_catalog->selectNovelties(requireAccessToken());
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::selectSort(QString sort) {
    auto alive = guard(this);
    co_await m_catalog->selectSort(requireAccessToken(), sort);
    if (!alive) {
        co_return;
    }
}

QCoro::Task<void> HomeController::reorderCategories(QList<CatalogCategoryModel> categories) {
    auto alive = guard(this);
    co_await m_catalog->reorderCategories(requireAccessToken(), categories);
    if (!alive) {
        co_return;
    }
}

// Not a coroutine, so a missing token throws straight at the caller.
void HomeController::search(const QString& text) {
    m_catalog->search(requireAccessToken(), text);
}

// Asks for no token, unlike the actions above.
void HomeController::restoreCategoryOrder(const QList<CatalogCategoryModel>& categories) {
    m_catalog->replaceCategoriesForSelectedType(categories);
}

void HomeController::updateFavoriteFromExternal(const CatalogItemModel& item, bool favorite) {
    // A repeated change to the same item overwrites the earlier one, so the last state wins.
    m_favoriteOverrides.insert(item.id, favorite);
    m_catalog->updateFavoriteFromExternal(item, favorite);
}

QVariantList HomeController::trendingItemsValue() const {
    QVariantList out;
    for (const auto& item : m_trendingItems) {
        out.append(QVariant::fromValue(item));
    }
    return out;
}

QVariantList HomeController::continueWatchingItemsValue() const {
    QVariantList out;
    for (const auto& item : m_continueItems) {
        out.append(QVariant::fromValue(item));
    }
    return out;
}

QVariantMap HomeController::favoriteStateValue() const {
    QVariantMap out;
    for (auto it = m_favoriteOverrides.cbegin(); it != m_favoriteOverrides.cend(); ++it) {
        // QVariantMap keys are strings, so item 42 is found under "42".
        out.insert(QString::number(it.key()), it.value());
    }
    return out;
}

}  // namespace corvane
