#pragma once
// The catalogue operations of the gateway: listing, categories, counts, posters, similar
// titles, title detail and next episode. Stateless: paging and caching belong to callers.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include <QCoroTask>

#include "model/catalog_category_model.h"
#include "model/catalog_detail_model.h"
#include "model/catalog_item_model.h"
#include "model/catalog_summary_model.h"
#include "model/next_episode_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class CatalogService {
public:
    static constexpr int kPageSize = 48;
    static constexpr int kSimilarLimit = 18;

    CatalogService();

    // One page of 48 titles of a type ("movie", "series", "live") from offset. query and
    // category are sent trimmed and only when not blank; the flags only when set.
    QCoro::Task<QList<CatalogItemModel>> list(QString accessToken, QString type, int offset,
                                              QString sort, QString query,
                                              std::optional<QString> category, bool favoritesOnly,
                                              bool noveltiesOnly) const;
    QCoro::Task<QList<CatalogCategoryModel>> categories(QString accessToken, QString type) const;
    // Stores the category order of a type; gives the list as the gateway now keeps it.
    QCoro::Task<QList<CatalogCategoryModel>> reorderCategories(QString accessToken,
                                                               QList<QString> categories,
                                                               QString type) const;
    QCoro::Task<CatalogSummaryModel> summary(QString accessToken) const;
    // Posters found since the items were listed: item id to URL, made absolute on the gateway
    // like the listing's own. No ids: no call.
    QCoro::Task<QMap<qint64, QString>> posterStatus(QString accessToken,
                                                    QList<qint64> itemIds) const;
    QCoro::Task<QList<CatalogItemModel>> similar(QString accessToken, qint64 itemId) const;
    QCoro::Task<CatalogDetailModel> detail(QString accessToken, qint64 itemId) const;
    // The episode after the given source, or nothing when the gateway has none.
    QCoro::Task<std::optional<NextEpisodeModel>> nextEpisode(
        QString accessToken, qint64 itemId, qint64 sourceId, std::optional<qint64> seasonNumber,
        std::optional<qint64> episodeNumber, std::optional<QString> sourceCategoryName,
        std::optional<QString> sourceGroupTitle) const;

    // The request bodies, apart so their member order can be checked.
    static Json listPayload(const QString& type, int offset, const QString& sort,
                            const QString& query, const std::optional<QString>& category,
                            bool favoritesOnly, bool noveltiesOnly);
    static Json nextEpisodePayload(qint64 itemId, qint64 sourceId,
                                   std::optional<qint64> seasonNumber,
                                   std::optional<qint64> episodeNumber,
                                   const std::optional<QString>& sourceCategoryName,
                                   const std::optional<QString>& sourceGroupTitle);

    // The answer readers; each throws JsonTypeError on a bad answer.
    static QList<CatalogItemModel> readItems(const Json& dados);
    static QList<CatalogCategoryModel> readCategories(const Json& dados);
    static CatalogSummaryModel readSummary(const Json& dados);
    static QMap<qint64, QString> readPosters(const Json& dados);
    static std::optional<NextEpisodeModel> readNextEpisode(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
