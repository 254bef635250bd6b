// The page cache side of CatalogController: storing and restoring listings, and keeping
// the categories of one type the same in every cached page.

#include "controller/catalog_controller.h"

namespace corvane {

void CatalogController::storeCurrentState() {
    // A listing that is still loading has nothing worth keeping yet.
    if (m_loading) {
        return;
    }
    const CatalogCacheKey key = currentKey();
    if (m_liveKey && *m_liveKey != key) {
        materializeLive();
    }
    CatalogPageState& entry = m_cache[key];
    entry.items.clear();
    entry.offset = m_offset;
    entry.hasMore = m_hasMore;
    entry.categories = m_categories;
    m_liveKey = key;
}

void CatalogController::materializeLive() {
    if (!m_liveKey) {
        return;
    }
    const auto entry = m_cache.find(*m_liveKey);
    if (entry != m_cache.end()) {
        // Shares the rows; the listing shown next gets a list of its own.
        entry->second.items = m_items.items();
    }
    m_liveKey.reset();
}

void CatalogController::restoreState(const CatalogPageState& state) {
    // Answers still on their way belong to the listing being left.
    ++m_listingGeneration;
    ++m_categoryGeneration;
    const CatalogCacheKey key = currentKey();
    m_items.reset(state.items);
    m_offset = state.offset;
    m_hasMore = state.hasMore;
    m_categories = state.categories;
    m_loading = false;
    m_loadingMore = false;
    m_loadingCategories = false;
    m_error.reset();
    // The shown listing owns its rows again, so the next page appends without a copy.
    const auto entry = m_cache.find(key);
    if (entry != m_cache.end()) {
        entry->second.items.clear();
        m_liveKey = key;
    }
    Q_EMIT changed();
}

void CatalogController::replaceCategoriesFor(const QString& type,
                                             const QList<CatalogCategoryModel>& categories) {
    if (type == m_type) {
        m_categories = categories;
    }
    for (auto& [key, state] : m_cache) {
        if (key.type == type) {
            state = state.copyWith({.categories = categories});
        }
    }
}

const CatalogPageCache& CatalogController::pageCache() {
    materializeLive();
    return m_cache;
}

}  // namespace corvane
