#pragma once
// The home screen's controller: owns the catalogue listing, starts the trending and
// continue-watching loads, keeps the access token for the screen's actions and remembers
// favourite changes made elsewhere for the continue-watching row.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_controller.h"
#include "model/catalog_item_model.h"
#include "model/trending_item_model.h"
#include "service/gateway/playback_service.h"
#include "service/gateway/trending_service.h"

namespace corvane {

// An action of the home screen called before loadInitial gave it a token.
class HomeControllerStateError : public std::logic_error {
public:
    HomeControllerStateError() : std::logic_error(kMessage) {}
    static inline const char* kMessage = "HomeController ainda nao foi inicializado.";
};

class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(CatalogController* catalog READ catalog CONSTANT)
    Q_PROPERTY(bool trendingLoading READ trendingLoading NOTIFY changed)
    Q_PROPERTY(QVariantList trendingItems READ trendingItemsValue NOTIFY changed)
    Q_PROPERTY(QString trendingError READ trendingError NOTIFY changed)
    Q_PROPERTY(bool continueWatchingLoading READ continueWatchingLoading NOTIFY changed)
    Q_PROPERTY(QVariantList continueWatchingItems READ continueWatchingItemsValue NOTIFY changed)
    Q_PROPERTY(QString continueWatchingError READ continueWatchingError NOTIFY changed)
    Q_PROPERTY(int continueWatchingRevision READ continueWatchingRevision NOTIFY changed)
    Q_PROPERTY(QVariantMap favoriteState READ favoriteStateValue NOTIFY changed)

public:
    explicit HomeController(CatalogTimings timings = {}, QObject* parent = nullptr);
    ~HomeController() override;

    CatalogController* catalog() const { return m_catalog; }
    std::optional<QString> accessToken() const { return m_accessToken; }

    // Keeps the token, starts the trending and continue-watching loads (not awaited) and
    // waits for the catalogue's first load.
    QCoro::Task<void> loadInitial(QString accessToken);
    // A new continue-watching load and a fresh listing; the trending list stays.
    QCoro::Task<void> refreshAfterPlaybackReturn();

    // With the kept token; fail with HomeControllerStateError before loadInitial.
    QCoro::Task<void> loadMore();
    QCoro::Task<void> selectType(QString type);
    QCoro::Task<void> selectCategory(std::optional<QString> category);
    QCoro::Task<void> selectFavorites();
    QCoro::Task<void> selectNovelties();
    QCoro::Task<void> selectSort(QString sort);
    QCoro::Task<void> reorderCategories(QList<CatalogCategoryModel> categories);
    // Throws HomeControllerStateError at once before loadInitial.
    void search(const QString& text);

    void restoreCategoryOrder(const QList<CatalogCategoryModel>& categories);
    void updateFavoriteFromExternal(const CatalogItemModel& item, bool favorite);
    QMap<qint64, bool> favoriteState() const { return m_favoriteOverrides; }

    // The side loads as they stand: loading until the answer, then the items or the error.
    bool trendingLoading() const { return m_trendingLoading; }
    const QList<TrendingItemModel>& trendingItems() const { return m_trendingItems; }
    QString trendingError() const { return m_trendingError; }
    bool continueWatchingLoading() const { return m_continueLoading; }
    const QList<CatalogItemModel>& continueWatchingItems() const { return m_continueItems; }
    QString continueWatchingError() const { return m_continueError; }
    // Grows with every new continue-watching load, so the row knows it must rebuild.
    int continueWatchingRevision() const { return m_continueRevision; }

    void dispose();

    // A category order the gateway refused, told to the home screen by whichever copy of
    // the strip made it, also when that copy has gone since (the pinned one scrolls away).
    void reportReorderFailed(const QString& message) { Q_EMIT reorderFailed(message); }

Q_SIGNALS:
    void changed();
    void reorderFailed(const QString& message);
    void trendingSettled();
    void continueWatchingSettled();

private:
    QString requireAccessToken() const;
    void startContinueWatching();
    QCoro::Task<void> runTrending(QString accessToken);
    QCoro::Task<void> runContinueWatching(QString accessToken, int revision);
    QVariantList trendingItemsValue() const;
    QVariantList continueWatchingItemsValue() const;
    QVariantMap favoriteStateValue() const;

    CatalogController* m_catalog;
    TrendingService m_trending;
    PlaybackService m_playback;
    std::optional<QString> m_accessToken;
    QMap<qint64, bool> m_favoriteOverrides;

    bool m_trendingLoading = false;
    QList<TrendingItemModel> m_trendingItems;
    QString m_trendingError;
    bool m_continueLoading = false;
    QList<CatalogItemModel> m_continueItems;
    QString m_continueError;
    int m_continueRevision = 0;
};

}  // namespace corvane
