/*
 * Fetches the popular shelves with one gateway post and turns the answer's "sections" into models.
 * The post goes through an ApiService reference fixed at construction, and readSections holds the
 * parsing apart from the request.
 */
#include "service/gateway/popular_service.h"

namespace corvane {

PopularService::PopularService() : m_api(ApiService::forService(ApiService::kTmdbDiscovery)) {}

QList<PopularSectionModel> PopularService::readSections(const Json& dados) {
    return json::list(dados, "sections", &PopularSectionModel::fromJson);
}

QCoro::Task<QList<PopularSectionModel>> PopularService::list(QString accessToken) const {
    const ApiService& api = m_api;
    const Json payload = Json::object();
    const Json dados =
        co_await api.post(QStringLiteral("player_tmdb_populares"), payload, accessToken);
    co_return readSections(dados);
}

}  // namespace corvane
