/*
 * Drives a paged catalog listing: filter fields say what is listed, m_items holds the rows, and
 * m_cache keeps the state of listings visited before. A selection stores the current state,
 * changes the filters and runs loadFromCacheOrServer(), which restores a cached state or fetches
 * the first page; loadMore() then appends page after page. Requests overlap, so an answer is
 * applied only while the generation it was started under is still current, m_listingGeneration for
 * rows and m_categoryGeneration for categories. Favorite and watched changes patch the rows shown
 * and the cached ones together.
 */
#include "controller/catalog_controller.h"

#include <algorithm>
#include <exception>

#include "controller/attempt.h"
#include "controller/error_text.h"
#include "service/gateway/api_exception.h"
#include "utils/guarded.h"
#include "utils/json_read.h"

namespace corvane {

namespace {

// Taken by value so the request does not depend on the controller once it is sent.
QCoro::Task<QList<CatalogItemModel>> requestPage(CatalogService service, QString accessToken,
                                                 CatalogCacheKey filters, int offset) {
    co_return co_await service.list(accessToken, filters.type, offset, filters.sort, filters.query,
                                    filters.category, filters.favoritesOnly, filters.noveltiesOnly);
}

}  // namespace

CatalogController::CatalogController(CatalogTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    // Both single-shot timers measure a delay and fire once for each start; m_posterTimer keeps
    // QTimer's default and repeats until it is stopped.
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &CatalogController::onSearchDebounced);
    m_posterDelayTimer.setSingleShot(true);
    connect(&m_posterDelayTimer, &QTimer::timeout, this, &CatalogController::onPosterDelayElapsed);
    connect(&m_posterTimer, &QTimer::timeout, this, &CatalogController::onPosterTick);
}

CatalogController::~CatalogController() {
    dispose();
}

// The destructor calls this as well, so it has to stand a second call. Requests under way are not
// cancelled: their coroutines test `alive` after each wait and leave the members alone once the
// controller is gone.
void CatalogController::dispose() {
    m_disposed = true;
    m_searchTimer.stop();
    stopPosterRefresh();
}

// Serves both as the cache key and as the filters requestPage() sends, so a cached listing and its
// request cannot disagree. The values are positional: two neighbouring flags swapped here would
// still compile and mix up favorites and novelties.
CatalogCacheKey CatalogController::currentKey() const {
    return {m_type, m_category, m_query, m_sort, m_favoritesOnly, m_noveltiesOnly};
}

// No category is handed on as a QVariant holding nullptr, which QML sees as null; a default
// QVariant would arrive as undefined.
QVariant CatalogController::categoryValue() const {
    return m_category ? QVariant(*m_category) : QVariant::fromValue(nullptr);
}

QVariantList CatalogController::categoriesValue() const {
    QVariantList out;
    out.reserve(m_categories.size());
    for (const auto& category : m_categories) {
        out.append(QVariant::fromValue(category));
    }
    return out;
}

// With onlyIfNone the first failure keeps its text, which suits the initial loads that run side by
// side and may fail together. It does not signal; the caller emits changed() once its flags are
// settled too.
void CatalogController::setFailure(const QString& text, bool onlyIfNone) {
    if (onlyIfNone && m_error) {
        return;
    }
    m_error = text;
}

// Raises both flags but lowers neither: loadFirstPageInitial() ends m_loading and
// loadCategoriesInitial() ends m_loadingCategories, so each part of the screen becomes ready on
// its own.
QCoro::Task<void> CatalogController::loadInitial(QString accessToken) {
    auto alive = guard(this);
    m_loading = true;
    m_loadingCategories = true;
    m_error.reset();
    Q_EMIT changed();
    // All three are under way before the first is awaited.
    auto summary = loadSummary(accessToken);
    auto categories = loadCategoriesInitial(accessToken);
    auto firstPage = loadFirstPageInitial(accessToken);
    co_await summary;
    // Returning here abandons only the waiting. The other loads run on and make their own check
    // before they touch a member.
    if (!alive) {
        co_return;
    }
    co_await categories;
    if (!alive) {
        co_return;
    }
    co_await firstPage;
}

QCoro::Task<void> CatalogController::loadSummary(QString accessToken) {
    auto alive = guard(this);
    // The copy lives in the coroutine's frame, so the call does not lean on m_service while it is
    // suspended and the controller may go away.
    const CatalogService service(m_service);
    const Outcome<CatalogSummaryModel> summary = co_await attempt(service.summary(accessToken));
    if (!alive) {
        co_return;
    }
    // No generation is compared: the request carries no filter, so its answer stays valid whatever
    // was selected meanwhile.
    if (summary) {
        m_summary = *summary;
    } else {
        setFailure(summary.errorText(), true);
    }
    Q_EMIT changed();
}

QCoro::Task<void> CatalogController::loadCategoriesInitial(QString accessToken) {
    auto alive = guard(this);
    const CatalogService service(m_service);
    // A later category load raises the counter and thereby takes over the list and its loading
    // flag. This one then changes neither, whether it succeeded or failed.
    const quint64 generation = ++m_categoryGeneration;
    const QString type = m_type;
    const Outcome<QList<CatalogCategoryModel>> categories =
        co_await attempt(service.categories(accessToken, type));
    if (!alive) {
        co_return;
    }
    if (generation == m_categoryGeneration) {
        if (categories) {
            replaceCategoriesFor(type, *categories);
        } else {
            setFailure(categories.errorText(), true);
        }
        m_loadingCategories = false;
    }
    Q_EMIT changed();
}

QCoro::Task<void> CatalogController::loadFirstPageInitial(QString accessToken) {
    auto alive = guard(this);
    const quint64 generation = ++m_listingGeneration;
    const Outcome<QList<CatalogItemModel>> page =
        co_await attempt(requestPage(m_service, accessToken, currentKey(), 0));
    // When a newer listing has started, m_loading belongs to it; lowering the flag here would show
    // that listing as finished too early.
    if (!alive || generation != m_listingGeneration) {
        co_return;
    }
    if (page) {
        applyFirstPage(accessToken, *page);
    } else {
        setFailure(page.errorText(), true);
        m_hasMore = false;
    }
    m_loading = false;
    Q_EMIT changed();
}

// Common end of both first-page paths. The order matters: the cached state is settled while the
// old rows are still there, then rows and paging fields change, and only then is the new state
// stored.
void CatalogController::applyFirstPage(const QString& accessToken,
                                       const QList<CatalogItemModel>& page) {
    materializeLive();
    m_items.reset(page);
    m_offset = static_cast<int>(page.size());
    // A full page means there may be more. A listing whose length is an exact multiple of
    // kPageSize therefore costs one extra request, whose empty page turns m_hasMore off in
    // loadMore().
    m_hasMore = page.size() == CatalogService::kPageSize;
    // The listing is complete now; storing while it loads would cache an empty page.
    m_loading = false;
    storeCurrentState();
    startPosterRefresh(accessToken);
}

// Either flag bypasses the cache: forceRefresh to get fresh rows, refreshCategories because the
// category list has to be fetched as well. The key is taken once at the start, so the requests and
// the category update keep to the same filters across the waits.
QCoro::Task<void> CatalogController::loadFromCacheOrServer(QString accessToken, bool forceRefresh,
                                                           bool refreshCategories) {
    auto alive = guard(this);
    const CatalogCacheKey key = currentKey();
    // Has to come before the reset below, while m_items still holds the previous listing's rows.
    materializeLive();
    if (!forceRefresh && !refreshCategories) {
        const auto cached = m_cache.find(key);
        if (cached != m_cache.end()) {
            restoreState(cached->second);
            co_return;
        }
    }

    // From here on, a page still under way for an earlier listing is dropped on arrival, including
    // one that loadMore() asked for.
    const quint64 generation = ++m_listingGeneration;
    const CatalogService service(m_service);
    m_loading = true;
    // A loadMore() overtaken by this load returns without lowering its flag. Left up, the flag
    // would block paging in the new listing.
    m_loadingMore = false;
    m_error.reset();
    m_items.reset({});
    m_offset = 0;
    m_hasMore = false;
    Q_EMIT changed();

    try {
        if (refreshCategories) {
            const quint64 categoryGeneration = ++m_categoryGeneration;
            m_loadingCategories = true;
            const QList<CatalogCategoryModel> categories =
                co_await service.categories(accessToken, key.type);
            // Checked before the page is requested, so a selection made while the categories were
            // loading does not cost a request for the abandoned listing.
            if (!alive || generation != m_listingGeneration) {
                co_return;
            }
            if (categoryGeneration == m_categoryGeneration) {
                replaceCategoriesFor(key.type, categories);
                m_loadingCategories = false;
            }
        }
        const QList<CatalogItemModel> page = co_await requestPage(service, accessToken, key, 0);
        if (!alive || generation != m_listingGeneration) {
            co_return;
        }
        applyFirstPage(accessToken, page);
    } catch (...) {
        // The failure of an overtaken request is as stale as its answer: its text must not appear
        // over the newer listing.
        if (!alive || generation != m_listingGeneration) {
            co_return;
        }
        setFailure(corvane::errorText(std::current_exception()), false);
    }
    m_loading = false;
    m_loadingCategories = false;
    Q_EMIT changed();
}

// One page at a time: a second call while a page is under way returns at once, otherwise both
// would ask for the same offset and append the same rows twice. It reads the listing generation
// without raising it, since a further page belongs to the listing already shown.
QCoro::Task<void> CatalogController::loadMore(QString accessToken) {
    auto alive = guard(this);
    if (m_loading || m_loadingMore || !m_hasMore) {
        co_return;
    }
    const quint64 generation = m_listingGeneration;
    m_loadingMore = true;
    m_error.reset();
    Q_EMIT changed();
    const Outcome<QList<CatalogItemModel>> page =
        co_await attempt(requestPage(m_service, accessToken, currentKey(), m_offset));
    if (!alive || generation != m_listingGeneration) {
        co_return;
    }
    if (page) {
        // Once the user pages, room for the whole listing: no reallocation of every row
        // loaded so far at each doubling of a long listing.
        const qsizetype expected = expectedListingSize();
        if (expected > m_items.capacity()) {
            m_items.reserve(expected);
        }
        m_items.append(*page);
        // The offset is taken from the rows actually held, so after pages of n and then k rows the
        // next request starts at n + k.
        m_offset = m_items.count();
        m_hasMore = page->size() == CatalogService::kPageSize;
        storeCurrentState();
        startPosterRefresh(accessToken);
    } else {
        setFailure(page.errorText(), false);
    }
    m_loadingMore = false;
    Q_EMIT changed();
}

// Choosing the current type again does nothing while rows are shown, but reloads an empty listing,
// which gives a way to retry after a failure. A real switch returns category, flags, query and
// sort to their defaults and goes to the server, because the categories have to be refreshed.
QCoro::Task<void> CatalogController::selectType(QString accessToken, QString type) {
    auto alive = guard(this);
    if (type == m_type && m_items.count() > 0) {
        co_return;
    }
    // Stored first, while the filter fields still describe the rows shown; the other selections
    // keep the same order.
    storeCurrentState();
    m_type = type;
    m_category.reset();
    m_favoritesOnly = false;
    m_noveltiesOnly = false;
    clearSearchState();
    m_sort = QStringLiteral("rating_desc");
    stopPosterRefresh();
    co_await loadFromCacheOrServer(accessToken, false, true);
}

QCoro::Task<void> CatalogController::selectCategory(QString accessToken,
                                                    std::optional<QString> category) {
    auto alive = guard(this);
    // The same category counts as a change when favorites, novelties or a query narrowed the
    // listing, so choosing it again leads back to the plain category.
    if (category == m_category && !m_favoritesOnly && !m_noveltiesOnly && m_query.isEmpty()) {
        co_return;
    }
    storeCurrentState();
    clearSearchState();
    m_category = category;
    m_favoritesOnly = false;
    m_noveltiesOnly = false;
    co_await loadFromCacheOrServer(accessToken);
}

QCoro::Task<void> CatalogController::selectFavorites(QString accessToken) {
    auto alive = guard(this);
    storeCurrentState();
    clearSearchState();
    m_category.reset();
    m_favoritesOnly = true;
    m_noveltiesOnly = false;
    // Favorites are fetched afresh on each selection, even when they are already shown; the other
    // filter selections may be answered from the cache.
    co_await loadFromCacheOrServer(accessToken, true);
}

QCoro::Task<void> CatalogController::selectNovelties(QString accessToken) {
    auto alive = guard(this);
    if (m_noveltiesOnly && m_query.isEmpty()) {
        co_return;
    }
    storeCurrentState();
    clearSearchState();
    m_category.reset();
    m_favoritesOnly = false;
    m_noveltiesOnly = true;
    co_await loadFromCacheOrServer(accessToken);
}

// Only the order changes: type, category, flags and query stay, so a search result can be sorted
// again.
QCoro::Task<void> CatalogController::selectSort(QString accessToken, QString sort) {
    auto alive = guard(this);
    if (sort == m_sort) {
        co_return;
    }
    storeCurrentState();
    m_sort = sort;
    co_await loadFromCacheOrServer(accessToken);
}

QCoro::Task<void> CatalogController::refreshCurrentListing(QString accessToken) {
    auto alive = guard(this);
    co_await loadFromCacheOrServer(accessToken, true);
}

// Each call replaces the waiting text and token and restarts the delay, so a burst of keystrokes
// leads to one request, for the last text.
void CatalogController::search(const QString& accessToken, const QString& text) {
    m_searchTimer.stop();
    if (m_disposed) {
        return;
    }
    m_pendingSearchText = text;
    m_pendingSearchToken = accessToken;
    m_searchTimer.start(m_timings.searchDebounce);
}

void CatalogController::onSearchDebounced() {
    storeCurrentState();
    // Text made only of spaces becomes an empty query and so brings back the unfiltered listing.
    // Category and flags are untouched, so the search stays within them.
    m_query = m_pendingSearchText.trimmed();
    // Nobody waits for it: the task runs on and frees itself.
    loadFromCacheOrServer(m_pendingSearchToken);
}

void CatalogController::clearSearchState() {
    // A search still waiting for its delay would otherwise fire after the selection and apply the
    // old text to the new filter.
    m_searchTimer.stop();
    if (!m_query.isEmpty()) {
        m_query.clear();
    }
}

// Shows the new order at once and then replaces it with the one the server stored. On failure the
// earlier categories are put back and the exception goes on to the caller, who has to handle it;
// m_error is not set.
QCoro::Task<void> CatalogController::reorderCategories(QString accessToken,
                                                       QList<CatalogCategoryModel> categories) {
    auto alive = guard(this);
    // The answer and any rollback belong to this type, whatever is selected by then.
    const QString type = m_type;
    const QList<CatalogCategoryModel> kept = m_categories;
    // Cached pages may hold differing category lists, so each one's own list is kept for the
    // rollback rather than one list for all of them.
    std::map<CatalogCacheKey, QList<CatalogCategoryModel>> keptPages;
    for (const auto& [key, state] : m_cache) {
        if (key.type == type) {
            keptPages.emplace(key, state.categories);
        }
    }
    replaceCategoriesFor(type, categories);
    Q_EMIT changed();

    QList<QString> names;
    names.reserve(categories.size());
    for (const auto& category : categories) {
        names.append(category.name);
    }
    const CatalogService service(m_service);
    try {
        const QList<CatalogCategoryModel> stored =
            co_await service.reorderCategories(accessToken, names, type);
        if (!alive) {
            co_return;
        }
        replaceCategoriesFor(type, stored);
        Q_EMIT changed();
    } catch (...) {
        if (alive) {
            // With another type selected by now, m_categories belongs to that type and must not be
            // overwritten.
            if (m_type == type) {
                m_categories = kept;
            }
            // Only this type's pages go back; pages of other filters loaded meanwhile stay.
            for (auto& [key, state] : m_cache) {
                if (key.type != type) {
                    continue;
                }
                const auto before = keptPages.find(key);
                // A page cached only after the reorder began has no saved list and gets the one
                // that was shown before it.
                state.categories = before != keptPages.end() ? before->second : kept;
            }
            Q_EMIT changed();
        }
        throw;
    }
}

void CatalogController::replaceCategoriesForSelectedType(
    const QList<CatalogCategoryModel>& categories) {
    replaceCategoriesFor(m_type, categories);
    Q_EMIT changed();
}

void CatalogController::applyItemPatch(
    qint64 itemId, const std::function<CatalogItemModel(const CatalogItemModel&)>& patch,
    bool removeWhen) {
    // Runs from the last row to the first, so a removal does not shift the rows still to be
    // visited. It does not stop at a match: an item listed twice is changed in both rows.
    for (int row = m_items.count() - 1; row >= 0; --row) {
        const CatalogItemModel& item = m_items.items().at(row);
        if (item.id != itemId) {
            continue;
        }
        if (removeWhen) {
            m_items.removeAt(row);
        } else {
            m_items.replaceAt(row, patch(item));
        }
    }
}

namespace {

void patchList(QList<CatalogItemModel>& items, qint64 itemId,
               const std::function<CatalogItemModel(const CatalogItemModel&)>& patch) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == itemId) {
            // Reading through at() does not detach the QList, so a list without the item stays
            // shared with its copies; only a match leads to a write.
            items[i] = patch(items.at(i));
        }
    }
}

}  // namespace

void CatalogController::updateFavoriteState(qint64 itemId, bool favorite) {
    const auto patch = [favorite](const CatalogItemModel& item) {
        return item.copyWith({.isFavorite = favorite});
    };
    const int before = m_items.count();
    // In the favorites listing an item that loses its mark is taken out; in other listings its row
    // stays and only the mark changes.
    applyItemPatch(itemId, patch, m_favoritesOnly && !favorite);
    // A changed count means rows were removed. With 30 rows and one taken out, the offset becomes
    // 29, and paging of this listing ends.
    if (m_items.count() != before) {
        m_offset = m_items.count();
        m_hasMore = false;
    }
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        const bool live = m_liveKey && *m_liveKey == it->first;
        // Cached favorites listings are dropped instead of patched, since a patch can alter a row
        // but cannot add an item newly marked. m_liveKey is cleared first so that it does not name
        // an erased entry.
        if (it->first.favoritesOnly) {
            if (live) {
                m_liveKey.reset();
            }
            it = m_cache.erase(it);
            continue;
        }
        // The live entry is passed over because its rows are the ones in m_items, already patched
        // above; storeCurrentState() follows after the loop.
        if (!live) {
            patchList(it->second.items, itemId, patch);
        }
        ++it;
    }
    storeCurrentState();
    Q_EMIT changed();
}

// Takes the whole item because an open favorites listing may have to gain a row it never loaded.
// The row goes in at the top, only if it fits the type, category and query, and only if it is not
// listed yet.
void CatalogController::updateFavoriteFromExternal(const CatalogItemModel& item, bool favorite) {
    updateFavoriteState(item.id, favorite);
    if (!m_favoritesOnly || !favorite || !matchesCurrentFilter(item)) {
        return;
    }
    for (const auto& listed : m_items.items()) {
        if (listed.id == item.id) {
            return;
        }
    }
    m_items.prepend(item.copyWith({.isFavorite = true}));
    m_offset = m_items.count();
    storeCurrentState();
    Q_EMIT changed();
}

void CatalogController::updateWatchedState(qint64 itemId, bool watched) {
    const auto patch = [watched](const CatalogItemModel& item) {
        // Progress follows the mark: an item at 40 percent goes to 100 when marked watched and to
        // 0 when unmarked, so partial progress is not kept.
        return item.copyWith({.isWatched = watched, .progressPercent = watched ? 100.0 : 0.0});
    };
    applyItemPatch(itemId, patch, false);
    for (auto& [key, state] : m_cache) {
        if (!(m_liveKey && *m_liveKey == key)) {
            patchList(state.items, itemId, patch);
        }
    }
    storeCurrentState();
    Q_EMIT changed();
}

qsizetype CatalogController::expectedListingSize() const {
    // A count from the gateway is only a hint; an absurd one must not take the memory.
    constexpr qsizetype kMaxReserve = 20000;
    // No total is known for these filters. Zero never exceeds the model's capacity, so loadMore()
    // then reserves nothing.
    if (!m_query.isEmpty() || m_favoritesOnly || m_noveltiesOnly) {
        return 0;
    }
    qint64 total = m_summary.count(m_type);
    if (m_category) {
        // A category missing from the list leaves zero, so the much larger total of the type is
        // not reserved for it.
        total = 0;
        for (const auto& category : m_categories) {
            if (category.name == *m_category) {
                total = category.total;
            }
        }
    }
    // A total of 35000 is cut to 20000 and a negative one raised to 0. The cut limits only the
    // reservation; a longer listing still grows as pages arrive.
    return static_cast<qsizetype>(std::clamp<qint64>(total, 0, kMaxReserve));
}

// Repeats the type, category and query filters locally for an item that did not come with a page.
// The query is looked for in the title only, ignoring case; the favorites flag is left to the
// caller, which has already tested it.
bool CatalogController::matchesCurrentFilter(const CatalogItemModel& item) const {
    if (item.contentType != m_type) {
        return false;
    }
    if (m_category && item.categoryName != m_category) {
        return false;
    }
    const QString needle = m_query.trimmed().toLower();
    return needle.isEmpty() || item.title.toLower().contains(needle);
}

}  // namespace corvane
