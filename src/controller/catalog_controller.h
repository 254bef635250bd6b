#pragma once
// The home screen's catalogue listing: filters, pages of 48, the page cache, the poster
// refresh and the category order. Loads catch their failures into error(); the screen
// listens to changed().

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_item_list_model.h"
#include "controller/catalog_page_cache.h"
#include "model/catalog_category_model.h"
#include "model/catalog_item_model.h"
#include "model/catalog_summary_model.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/favorite_service.h"
#include "service/gateway/playback_service.h"

namespace corvane {

struct CatalogTimings {
    std::chrono::milliseconds searchDebounce{350};
    std::chrono::milliseconds posterFirstDelay{2000};
    std::chrono::milliseconds posterInterval{5000};
    int posterMaxTicks = 12;
};

class CatalogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by HomeController")
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QVariant category READ categoryValue NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QString sort READ sort NOTIFY changed)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly NOTIFY changed)
    Q_PROPERTY(bool noveltiesOnly READ noveltiesOnly NOTIFY changed)
    Q_PROPERTY(CatalogItemListModel* items READ itemModel CONSTANT)
    Q_PROPERTY(int offset READ offset NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(CatalogSummaryModel summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categoriesValue NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool loadingCategories READ loadingCategories NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)

public:
    explicit CatalogController(CatalogTimings timings = {}, QObject* parent = nullptr);
    ~CatalogController() override;

    QString type() const { return m_type; }
    std::optional<QString> category() const { return m_category; }
    QString query() const { return m_query; }
    QString sort() const { return m_sort; }
    bool favoritesOnly() const { return m_favoritesOnly; }
    bool noveltiesOnly() const { return m_noveltiesOnly; }
    const QList<CatalogItemModel>& items() const { return m_items.items(); }
    CatalogItemListModel* itemModel() { return &m_items; }
    int offset() const { return m_offset; }
    bool hasMore() const { return m_hasMore; }
    CatalogSummaryModel summary() const { return m_summary; }
    QList<CatalogCategoryModel> categories() const { return m_categories; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool loadingCategories() const { return m_loadingCategories; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    // The loads: each catches its failure into error() and never fails.
    QCoro::Task<void> loadInitial(QString accessToken);
    QCoro::Task<void> loadMore(QString accessToken);
    QCoro::Task<void> selectType(QString accessToken, QString type);
    QCoro::Task<void> selectCategory(QString accessToken, std::optional<QString> category);
    QCoro::Task<void> selectFavorites(QString accessToken);
    QCoro::Task<void> selectNovelties(QString accessToken);
    QCoro::Task<void> selectSort(QString accessToken, QString sort);
    QCoro::Task<void> refreshCurrentListing(QString accessToken);
    // Applies the order at once; fails with the gateway's failure after rolling back.
    QCoro::Task<void> reorderCategories(QString accessToken,
                                        QList<CatalogCategoryModel> categories);

    // The search runs once the text has stayed unchanged for the debounce time.
    void search(const QString& accessToken, const QString& text);
    // A typed text waits for its debounce; the poster refresh has ticks left to run.
    bool searchPending() const { return m_searchTimer.isActive(); }
    bool posterRefreshRunning() const {
        return m_posterDelayTimer.isActive() || m_posterTimer.isActive();
    }

    // A card's toggles. They patch the listing and every cached page with the gateway's
    // answer, also when the card is gone by then; a failure passes on unchanged.
    QCoro::Task<bool> toggleFavorite(QString accessToken, CatalogItemModel item);
    QCoro::Task<void> toggleWatched(QString accessToken, qint64 itemId, bool watched);

    Q_INVOKABLE void updateFavoriteState(qint64 itemId, bool favorite);
    void updateFavoriteFromExternal(const CatalogItemModel& item, bool favorite);
    Q_INVOKABLE void updateWatchedState(qint64 itemId, bool watched);
    // Puts a category order of the current type in place locally, with no request.
    void replaceCategoriesForSelectedType(const QList<CatalogCategoryModel>& categories);

    // Cancels both timers; later loads still finish but start no timer.
    void dispose();

    // For tests and diagnostics: the cached listings.
    const CatalogPageCache& pageCache();
    CatalogCacheKey currentKey() const;

Q_SIGNALS:
    void changed();
    // The gateway's answer to a card's favourite toggle, just before the listing is patched.
    void favoriteToggled(const corvane::CatalogItemModel& item, bool favorite);

private:
    // The page cache side (catalog_controller_cache.cpp).
    void storeCurrentState();
    void restoreState(const CatalogPageState& state);
    void materializeLive();
    void replaceCategoriesFor(const QString& type, const QList<CatalogCategoryModel>& categories);
    // The poster side (catalog_controller_poster_refresh.cpp).
    void startPosterRefresh(const QString& accessToken);
    void stopPosterRefresh();
    bool hasMissingPosters() const;
    QCoro::Task<void> refreshMissingPosters(QString accessToken);
    void onPosterDelayElapsed();
    void onPosterTick();

    QCoro::Task<void> loadFromCacheOrServer(QString accessToken, bool forceRefresh = false,
                                            bool refreshCategories = false);
    QCoro::Task<void> loadSummary(QString accessToken);
    QCoro::Task<void> loadCategoriesInitial(QString accessToken);
    QCoro::Task<void> loadFirstPageInitial(QString accessToken);
    void applyFirstPage(const QString& accessToken, const QList<CatalogItemModel>& page);
    void applyItemPatch(qint64 itemId,
                        const std::function<CatalogItemModel(const CatalogItemModel&)>& patch,
                        bool removeWhen);
    bool matchesCurrentFilter(const CatalogItemModel& item) const;
    qsizetype expectedListingSize() const;
    void clearSearchState();
    void onSearchDebounced();
    void setFailure(const QString& text, bool onlyIfNone);
    QVariant categoryValue() const;
    QVariantList categoriesValue() const;

    CatalogTimings m_timings;
    CatalogService m_service;
    FavoriteService m_favorites;
    PlaybackService m_playback;

    QString m_type = QStringLiteral("movie");
    std::optional<QString> m_category;
    QString m_query;
    QString m_sort = QStringLiteral("rating_desc");
    bool m_favoritesOnly = false;
    bool m_noveltiesOnly = false;
    CatalogItemListModel m_items;
    int m_offset = 0;
    bool m_hasMore = false;
    CatalogSummaryModel m_summary;
    QList<CatalogCategoryModel> m_categories;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_loadingCategories = false;
    std::optional<QString> m_error;

    // Answers to a listing or category request made before the listing changed are dropped.
    quint64 m_listingGeneration = 0;
    quint64 m_categoryGeneration = 0;

    CatalogPageCache m_cache;
    // The entry stored for the shown listing shares its rows with m_items only from the
    // moment the listing is left, so appending a page never copies the rows loaded before.
    std::optional<CatalogCacheKey> m_liveKey;

    QTimer m_searchTimer;
    QString m_pendingSearchText;
    QString m_pendingSearchToken;

    QTimer m_posterDelayTimer;
    QTimer m_posterTimer;
    int m_posterTicks = 0;
    QString m_posterToken;
    bool m_disposed = false;
};

}  // namespace corvane
