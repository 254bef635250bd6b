/*
 * Fetches the trending titles with one gateway post and turns the answer's "items" into models.
 * The request and the parsing are split, so readItems can run on any answer without a transfer.
 */
#include "service/gateway/trending_service.h"

namespace corvane {

TrendingService::TrendingService() : m_api(ApiService::forService(ApiService::kTmdbDiscovery)) {}

QList<TrendingItemModel> TrendingService::readItems(const Json& dados) {
    return json::list(dados, "items", &TrendingItemModel::fromJson);
}

QCoro::Task<QList<TrendingItemModel>> TrendingService::list(QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados =
        co_await api.post(QStringLiteral("player_tmdb_trending"), Json::object(), accessToken);
    co_return readItems(dados);
}

}  // namespace corvane
